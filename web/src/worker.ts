// The worker holds the session: every command is one call on it, followed by one snapshot of
// what the views show. Runs at speed 0 go slice by slice here, so the page never waits; between
// two slices the worker reads its messages, so "Ferma" ends a run at the next slice.
import type { FromWorker, Lists, Snapshot, ToWorker, View } from "./protocol";

declare function importScripts(...urls: string[]): void;
declare const NastroModule: (overrides?: object) => Promise<any>;

// A slice of a fast run: short enough for "Ferma" and the keys to be answered at once.
const kSliceMs = 20;
// The drop-downs hold at most their first thousand items, as on the desktop.
const kListLimit = 1000;
const kFolder = "/file";
// Saves are written here, then handed to the page as a download.
const kSaveFolder = "/save";

importScripts("nastro_wasm_web.js");

let module: any;
let session: any;
let view: View = { rowFirst: 0, rowCount: 12, cellFirst: 0, cellCount: 12 };
let listsVersion = -1;
let timer: ReturnType<typeof setTimeout> | undefined;
let timerFast = false;

function post(message: FromWorker, transfer: Transferable[] = []) {
  (self as unknown as Worker).postMessage(message, transfer);
}

function snapshot(): Snapshot {
  const s = session.snapshot(view.rowFirst, view.rowCount, view.cellFirst, view.cellCount);
  s.view = view;
  return s;
}

// One path after every command: the snapshot to the page, then the clock as the run says.
function publish() {
  const s = snapshot();
  let lists: Lists | undefined;
  if (s.listsVersion !== listsVersion) {
    listsVersion = s.listsVersion;
    lists = session.lists(kListLimit);
  }
  post({ kind: "snapshot", snapshot: s, lists });
  schedule(s);
}

function schedule(s: Snapshot) {
  if (!s.clock) {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    return;
  }
  if (timer !== undefined && timerFast === s.fastMode) return;
  if (timer !== undefined) clearTimeout(timer);
  timerFast = s.fastMode;
  timer = setTimeout(tick, s.fastMode ? 0 : s.interval);
}

function tick() {
  timer = undefined;
  session.tick(kSliceMs);
  publish();
}

function mountFiles(files: File[]): string[] {
  // Picked files are read where they lie (no copy): the file layer checks a file's size first
  // and refuses what is too large, with the desktop's message. Files picked together lie in
  // one folder, so a case file finds the reference program it names beside it.
  try {
    module.FS.unmount(kFolder);
  } catch {
    // nothing mounted yet
  }
  module.FS.mount(module.FS.filesystems.WORKERFS, { files }, kFolder);
  return files.map((f) => `${kFolder}/${f.name}`);
}

// A check runs a slice of cases at a time, so that "Interrompi" and every other message are
// answered between two slices.
let checkRunning = false;
function checkSlice() {
  if (!checkRunning) return;
  const done: number = session.checkSome(kSliceMs);
  const cases: number = session.checkCases();
  if (done < cases) {
    post({ kind: "checkProgress", done, cases });
    setTimeout(checkSlice, 0);
    return;
  }
  checkRunning = false;
  // The table's cells are cut as the window's; the tooltips hold far more.
  const results = session.checkResults(60);
  results.fullRows = session.checkResults(2000).rows;
  post({ kind: "checkResults", results });
}

// An example is fetched from the page's own folder, then loaded as a picked file would be.
async function openExample(program: string, tape?: string) {
  for (const [name, op] of [[program, "loadProgram"], [tape, "loadTape"]] as const) {
    if (!name) continue;
    const response = await fetch(`esempi/${name}`);
    const path = `${kSaveFolder}/${name}`;
    module.FS.writeFile(path, new Uint8Array(await response.arrayBuffer()));
    const problem: string = session[op](path);
    module.FS.unlink(path);
    if (problem) {
      post({ kind: "message", text: problem });
      break;
    }
  }
  publish();
}

function handle(message: ToWorker) {
  switch (message.kind) {
    case "view":
      view = message.view;
      break;
    case "diagram": {
      const d = session.diagram();
      post({ kind: "diagram", version: snapshot().diagramVersion ?? 0, dot: d.dot, tooLarge: d.tooLarge });
      return;
    }
    case "storia":
      post({ kind: "storia", trace: session.storia() });
      return;
    case "storiaPaint": {
      const v = message.view;
      const bytes: Uint8Array | null = session.paintStoria(
        v.firstColumn, v.firstRow, v.cellWidth, v.rowHeight, v.width, v.height);
      const pixels = bytes ? new Uint8ClampedArray(bytes.buffer) : undefined;
      post({ kind: "storiaPixels", id: message.id, width: v.width, height: v.height, pixels },
        pixels ? [pixels.buffer] : []);
      return;
    }
    case "storiaImage": {
      const image = session.storiaImage();
      image.pixels = new Uint8ClampedArray(image.pixels.buffer);
      post({ kind: "storiaImage", image }, [image.pixels.buffer]);
      return;
    }
    case "check": {
      const paths = mountFiles(message.files);
      const cases = paths.find((p) => p.toLowerCase().endsWith(".casi")) ?? paths[0];
      const problem: string = session.startCheck(cases);
      checkRunning = !problem;
      if (problem) post({ kind: "message", text: problem });
      else setTimeout(checkSlice, 0);
      break;
    }
    case "example":
      openExample(message.program, message.tape).catch((e) =>
        post({ kind: "message", text: `Impossibile aprire l'esempio: ${String(e)}` }),
      );
      return;
    case "command": {
      if (message.name === "stopCheck") checkRunning = false;
      const result = session[message.name](...message.args);
      if (typeof result === "number" && message.name.endsWith("Row"))
        post({ kind: "focusRow", row: result });
      break;
    }
    case "load": {
      const problem: string = session[message.op](mountFiles([message.file])[0]);
      if (problem) post({ kind: "message", text: problem });
      break;
    }
    case "save": {
      const path = `${kSaveFolder}/${message.name}`;
      const problem: string = session[message.op](path);
      if (problem) {
        post({ kind: "message", text: problem });
      } else {
        // A new file takes its mode from a umask that this file system does not keep.
        module.FS.chmod(path, 0o644);
        const bytes: Uint8Array = module.FS.readFile(path);
        module.FS.unlink(path);
        post({ kind: "download", name: message.name, bytes }, [bytes.buffer]);
      }
      break;
    }
  }
  publish();
}

self.onmessage = (event: MessageEvent<ToWorker>) => {
  try {
    handle(event.data);
  } catch (e) {
    post({ kind: "message", text: `Errore interno: ${String(e)}` });
  }
};

NastroModule().then((m) => {
  module = m;
  module.FS.mkdir(kFolder);
  module.FS.mkdir(kSaveFolder);
  session = new m.Session();
  post({ kind: "ready" });
  publish();
});
