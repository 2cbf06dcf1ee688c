// Messages between the page (the views) and the worker that holds the session (the model).

export interface View {
  rowFirst: number;
  rowCount: number;
  cellFirst: number;
  cellCount: number;
}

// What the views show, as the session says after the last command.
export interface Snapshot {
  rows: number;
  rowTexts: string[][];
  markedRow: number;
  // For each row in view: its own colour (0 none, 1 a warning, 2 a stopping point) and its
  // tooltip ("" none).
  rowTones: number[];
  rowTitles: string[];
  cells: number;
  cellTexts: string[];
  initialState: string;
  listsVersion: number;
  state: string;
  tone: number; // 0 normal, 1 halted, 2 looping
  steps: string;
  reason: string;
  goTo: string;
  clock: boolean;
  fastMode: boolean;
  interval: number;
  running: boolean;
  head: number;
  step: number; // the step the machine stands at
  tape: string[]; // the cells around the head, the head's in the middle
  view: View; // the rows and cells rowTexts and cellTexts start at
  // While the diagram is shown: the program drawn, the current state's node, the next rule's
  // edge and line (-1: none).
  diagramVersion?: number;
  diagramNode?: number;
  diagramEdge?: number;
  diagramLine?: number;
}

export interface Lists {
  states: string[];
  symbols: string[];
}

export type ToWorker =
  | { kind: "command"; name: string; args: (string | number)[] }
  | { kind: "view"; view: View }
  | { kind: "load"; op: "loadProgram" | "loadTape"; file: File }
  | { kind: "save"; op: "saveProgram" | "saveTape"; name: string }
  | { kind: "example"; program: string; tape?: string }
  | { kind: "diagram" }
  | { kind: "check"; files: File[] }
  | { kind: "storia" }
  | { kind: "storiaPaint"; id: number; view: StoriaView }
  | { kind: "storiaImage" };

export type FromWorker =
  | { kind: "ready" }
  | { kind: "snapshot"; snapshot: Snapshot; lists?: Lists }
  | { kind: "focusRow"; row: number }
  | { kind: "message"; text: string }
  | { kind: "download"; name: string; bytes: Uint8Array }
  | { kind: "diagram"; version: number; dot?: string; tooLarge?: string }
  | { kind: "checkProgress"; done: number; cases: number }
  | { kind: "checkResults"; results: CheckResults }
  | { kind: "storia"; trace: StoriaTrace }
  | { kind: "storiaPixels"; id: number; width: number; height: number; pixels?: Uint8ClampedArray }
  | { kind: "storiaImage"; image: StoriaImage };

// "Storia": the run's rows of tape as the session read them; the pixels stay in the worker.
export interface StoriaTrace {
  caption: string; // "Passi 0–60: una riga per passo; 12 celle"
  columns: number;
  steps: number[]; // each row's step
  heads: number[]; // each row's head column (-1: outside)
}

// A view of the picture in canvas pixels: pixel (x, y) shows column firstColumn + x / cellWidth
// and row firstRow + y / rowHeight.
export interface StoriaView {
  firstColumn: number;
  firstRow: number;
  cellWidth: number;
  rowHeight: number;
  width: number;
  height: number;
}

// The results of "Verifica", as the desktop's results window shows them.
export interface CheckResults {
  cases: number;
  count: string; // "Superati 5 su 8"
  allPassed: boolean;
  unused: string; // "Regole mai usate: ..."
  rows: string[][]; // mark, line, input, expected, got, steps (cut for the table)
  fullRows: string[][]; // the same, cut much later (tooltips)
}

// The whole picture for "Salva immagine", placed as the desktop's PNG: the rows below a caption
// band left blank for the page to write the caption on.
export interface StoriaImage {
  width: number;
  height: number;
  captionHeight: number;
  cellWidth: number;
  rowHeight: number;
  pixels: Uint8ClampedArray;
}
