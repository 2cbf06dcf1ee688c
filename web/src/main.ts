// The page: the desktop window's controls, drawn from the session's snapshots. A control's
// event is one message to the worker (one call on the session); everything shown comes from
// the snapshot that follows, along one path (render).
import { showCheck, wireCheck } from "./check";
import { followSnapshot, openDiagram, showDiagramText, wireDiagram } from "./diagram";
import type { FromWorker, Lists, Snapshot, ToWorker, View } from "./protocol";
import { followStoria, openStoria, saveStoriaImage, showStoria, showStoriaPixels, wireStoria } from "./storia";

const $ = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
const worker = new Worker("worker.js");
const send = (message: ToWorker) => worker.postMessage(message);
const command = (name: string, ...args: (string | number)[]) =>
  send({ kind: "command", name, args });

// The desktop's measures: a grid row every 34 pixels, strip cells as the window sizes them.
const kRowPitch = 34;
const kCellPitchGap = 2;
let columnLefts = [2, 132, 270, 400, 538];
let columnWidth = 128;
let stripCellWidth = 76;

let last: Snapshot | undefined;
let focusRow = 0; // the row the row commands act on: the last that had the focus
let focusCell = 0; // the strip cell "Inserisci" and "Cancella" act on
let typing: HTMLInputElement | undefined; // a cell typed into and not yet left

const grid = $<HTMLDivElement>("sbProgram");
const gridSpace = $<HTMLDivElement>("gridSpace");
const strip = $<HTMLDivElement>("sbInput");
const stripSpace = $<HTMLDivElement>("stripSpace");
const tape = $<HTMLCanvasElement>("imgTape");

// --- Layout, as the window's Resize ----------------------------------------------------
function layout() {
  const width = grid.clientWidth + (grid.offsetWidth - grid.clientWidth); // scroll bar included
  columnWidth = Math.max(10, Math.trunc((width - 42) / 5));
  const c = columnWidth;
  columnLefts = [2, 2 + c + 2, 2 + 2 * c + 12, 2 + 3 * c + 14, 2 + 4 * c + 24];
  const headers = $("gridHeaders").children;
  const left = grid.offsetLeft + 5;
  const heads = [left, left + c + 2, left + 2 * c + 12, left + 3 * c + 14, left + 4 * c + 24];
  for (let i = 0; i < headers.length; ++i) (headers[i] as HTMLElement).style.left = `${heads[i]}px`;
  stripCellWidth = Math.min(Math.trunc((strip.offsetWidth - 40) / 10), 110);
  sendView();
  if (last) render(last);
}

function visibleView(): View {
  const rowFirst = Math.max(0, Math.floor(grid.scrollTop / kRowPitch));
  const rowCount = Math.ceil(grid.clientHeight / kRowPitch) + 2;
  const pitch = stripCellWidth + kCellPitchGap;
  const cellFirst = Math.max(0, Math.floor(strip.scrollLeft / pitch));
  const cellCount = Math.ceil(strip.clientWidth / pitch) + 2;
  return { rowFirst, rowCount, cellFirst, cellCount };
}
let sentView: View | undefined;
function sendView() {
  const v = visibleView();
  if (sentView && JSON.stringify(v) === JSON.stringify(sentView)) return;
  sentView = v;
  send({ kind: "view", view: v });
}

// --- Cells: only those in view exist --------------------------------------------------
const rowCells = new Map<number, HTMLInputElement[]>();
const stripCells = new Map<number, HTMLInputElement>();

function gridCell(row: number, column: number): HTMLInputElement {
  const input = document.createElement("input");
  input.className = "cell";
  input.autocomplete = "off";
  input.setAttribute("list", column === 4 ? "moves" : column % 2 === 0 ? "states" : "symbols");
  input.setAttribute("aria-label", `${$("gridHeaders").children[column].textContent}, riga ${row + 1}`);
  input.dataset.row = String(row);
  input.dataset.column = String(column);
  input.addEventListener("focus", () => {
    focusRow = row;
    if (last && row > last.rows - 3) command("ensureRows", row + 10);
  });
  input.addEventListener("input", () => {
    typing = input;
    command("typeProgram", row, column, input.value);
  });
  const leave = () => {
    if (typing === input) typing = undefined;
    command("editProgram", row, column);
  };
  input.addEventListener("change", leave);
  input.addEventListener("keydown", (e) => {
    if (e.key === "Enter") leave();
  });
  return input;
}

function stripCell(cell: number): HTMLInputElement {
  const input = document.createElement("input");
  input.className = "cell";
  input.autocomplete = "off";
  input.setAttribute("list", "symbols");
  input.setAttribute("aria-label", `Cella ${cell}`);
  input.addEventListener("focus", () => {
    focusCell = cell;
    if (last && cell > last.cells - 3) command("ensureStrip", cell + 10);
  });
  input.addEventListener("input", () => {
    typing = input;
    command("typeStrip", cell, input.value);
  });
  const leave = () => {
    if (typing === input) typing = undefined;
    command("editStrip", cell);
  };
  input.addEventListener("change", leave);
  input.addEventListener("keydown", (e) => {
    if (e.key === "Enter") leave();
  });
  return input;
}

function show(input: HTMLInputElement, text: string) {
  // A cell being typed into keeps what the user typed until it is left.
  if (input !== typing && input.value !== text) input.value = text;
}

function renderGrid(s: Snapshot) {
  gridSpace.style.height = `${s.rows * kRowPitch + 2}px`;
  const first = s.view.rowFirst;
  const wanted = new Set<number>();
  s.rowTexts.forEach((texts, i) => {
    const row = first + i;
    wanted.add(row);
    let cells = rowCells.get(row);
    if (!cells) {
      cells = texts.map((_, column) => gridCell(row, column));
      cells.forEach((c) => gridSpace.appendChild(c));
      rowCells.set(row, cells);
    }
    cells.forEach((input, column) => {
      input.style.top = `${row * kRowPitch + 2}px`;
      input.style.left = `${columnLefts[column]}px`;
      input.style.width = `${columnWidth}px`;
      input.classList.toggle("marked", row === s.markedRow);
      input.classList.toggle("warned", s.rowTones[i] === 1);
      input.classList.toggle("stop", s.rowTones[i] === 2);
      if (input.title !== s.rowTitles[i]) input.title = s.rowTitles[i];
      show(input, texts[column]);
    });
  });
  for (const [row, cells] of rowCells) {
    if (wanted.has(row) || cells.includes(document.activeElement as HTMLInputElement)) continue;
    cells.forEach((c) => c.remove());
    rowCells.delete(row);
  }
}

function renderStrip(s: Snapshot) {
  const pitch = stripCellWidth + kCellPitchGap;
  stripSpace.style.width = `${s.cells * pitch + 2}px`;
  stripSpace.style.height = "34px";
  const wanted = new Set<number>();
  s.cellTexts.forEach((text, i) => {
    const cell = s.view.cellFirst + i;
    wanted.add(cell);
    let input = stripCells.get(cell);
    if (!input) {
      input = stripCell(cell);
      stripSpace.appendChild(input);
      stripCells.set(cell, input);
    }
    input.style.top = "2px";
    input.style.left = `${cell * pitch + 2}px`;
    input.style.width = `${stripCellWidth}px`;
    show(input, text);
  });
  for (const [cell, input] of stripCells) {
    if (wanted.has(cell) || input === document.activeElement) continue;
    input.remove();
    stripCells.delete(cell);
  }
}

// --- The tape view: the head's cell in the middle, as many neighbours as fit ------------
function drawTape(s: Snapshot) {
  const ratio = window.devicePixelRatio || 1;
  const W = tape.clientWidth;
  const H = tape.clientHeight;
  tape.width = W * ratio;
  tape.height = H * ratio;
  const g = tape.getContext("2d")!;
  g.scale(ratio, ratio);
  g.fillStyle = "#fff";
  g.fillRect(0, 0, W, H);
  g.strokeStyle = "#000";
  g.strokeRect(-1, -1, W, H);
  g.font = "22pt DejaVu Sans, Verdana, sans-serif";
  g.textBaseline = "middle";
  const label = (cell: string) => ` ${cell} `;
  const widthOf = (cell: string) => Math.max(30, Math.ceil(g.measureText(label(cell)).width));
  const mid = s.tape.length >> 1;
  const m = Math.trunc(W / 2);
  const headText = s.tape[mid];
  const w = widthOf(headText);
  const y = H / 2;
  g.fillStyle = "#ff0";
  g.fillRect(m - (w >> 1), y - 16, Math.ceil(g.measureText(label(headText)).width), 32);
  g.fillStyle = "#00f";
  g.fillText(label(headText), m - (w >> 1), y);
  g.strokeStyle = "#f00";
  g.lineWidth = 2;
  g.strokeRect(m - (w >> 1) - 2, 1, w + 4, H - 2);
  g.strokeStyle = "#000";
  g.lineWidth = 1;
  g.fillStyle = "#000";
  for (let x = m + (w >> 1) + 2, k = mid + 1; x <= W && k < s.tape.length; ++k) {
    const c = widthOf(s.tape[k]);
    g.fillText(label(s.tape[k]), x, y);
    g.strokeRect(x - 0.5, 0.5, c + 1, H - 1);
    x += c + 2;
  }
  for (let x = m - (w >> 1) - 3, k = mid - 1; x >= 0 && k >= 0; --k) {
    const c = widthOf(s.tape[k]);
    g.fillText(label(s.tape[k]), x - c, y);
    g.strokeRect(x - c - 0.5, 0.5, c + 1, H - 1);
    x -= c + 2;
  }
}

function fillList(id: string, items: string[]) {
  const list = $(id);
  list.replaceChildren(
    ...items.filter((i) => i !== "").map((item) => {
      const option = document.createElement("option");
      option.value = item;
      return option;
    }),
  );
}

// --- One path from the model to every view ----------------------------------------------
function render(s: Snapshot, lists?: Lists) {
  last = s;
  if (lists) {
    fillList("states", lists.states);
    fillList("symbols", lists.symbols);
  }
  renderGrid(s);
  renderStrip(s);
  const state = $("lblState");
  if (state.textContent !== s.state) state.textContent = s.state;
  state.classList.toggle("halted", s.tone === 1);
  state.classList.toggle("looping", s.tone === 2);
  const steps = $("lblSteps");
  if (steps.textContent !== s.steps) steps.textContent = s.steps;
  const reason = $("lblReason");
  if (reason.textContent !== s.reason) {
    reason.textContent = s.reason;
    reason.title = s.reason;
  }
  const run = $("shpRun");
  run.classList.toggle("running", s.running);
  run.setAttribute("aria-label", s.running ? "In esecuzione" : "Fermo");
  const goTo = $<HTMLInputElement>("edtGoToStep");
  if (goTo !== document.activeElement && goTo.value !== s.goTo) goTo.value = s.goTo;
  const initial = $<HTMLInputElement>("cmbInitialState");
  if (initial !== document.activeElement && initial.value !== s.initialState)
    initial.value = s.initialState;
  drawTape(s);
  followSnapshot(s, send);
  followStoria(s);
}

// --- Messages and files -----------------------------------------------------------------
function message(text: string) {
  $("messageText").textContent = text;
  $("message").hidden = false;
  $("messageOk").focus();
}
$("messageOk").addEventListener("click", () => ($("message").hidden = true));

let loadOp: "loadProgram" | "loadTape" = "loadProgram";
const picker = $<HTMLInputElement>("filePicker");
function pick(op: typeof loadOp, accept: string) {
  loadOp = op;
  picker.accept = accept;
  picker.value = "";
  picker.click();
}
picker.addEventListener("change", () => {
  const file = picker.files?.[0];
  if (file) send({ kind: "load", op: loadOp, file });
});
function save(op: "saveProgram" | "saveTape", extension: string, suggested: string) {
  const typed = window.prompt("Nome del file", suggested);
  if (!typed) return;
  const name = typed.toLowerCase().endsWith(extension) ? typed : `${typed}${extension}`;
  send({ kind: "save", op, name });
}
function download(name: string, bytes: Uint8Array) {
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "text/plain" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 10_000);
}
// Dropping a file on the page loads it by its extension.
window.addEventListener("dragover", (e) => e.preventDefault());
window.addEventListener("drop", (e) => {
  e.preventDefault();
  const file = e.dataTransfer?.files[0];
  if (!file) return;
  send({ kind: "load", op: file.name.toLowerCase().endsWith(".dat") ? "loadTape" : "loadProgram", file });
});

worker.onmessage = (event: MessageEvent<FromWorker>) => {
  const m = event.data;
  switch (m.kind) {
    case "ready":
      $("window").setAttribute("aria-busy", "false");
      layout();
      break;
    case "snapshot":
      render(m.snapshot, m.lists);
      break;
    case "focusRow": {
      focusRow = m.row;
      const v = visibleView();
      if (m.row < v.rowFirst || m.row >= v.rowFirst + v.rowCount - 2)
        grid.scrollTop = m.row * kRowPitch;
      setTimeout(() => rowCells.get(m.row)?.[0]?.focus(), 50);
      break;
    }
    case "message":
      message(m.text);
      break;
    case "download":
      download(m.name, m.bytes);
      break;
    case "diagram":
      showDiagramText(m);
      break;
    case "storia":
      showStoria(m);
      break;
    case "storiaPixels":
      showStoriaPixels(m);
      break;
    case "storiaImage":
      saveStoriaImage(m);
      break;
    case "checkProgress":
    case "checkResults":
      showCheck(m);
      break;
  }
};

// The examples the page carries, each with the tape of the same name when there is one.
const examples = $<HTMLSelectElement>("cmbExamples");
fetch("esempi/elenco.json")
  .then((r) => r.json())
  .then((list: { program: string; tape?: string }[]) => {
    for (const e of list) {
      const option = document.createElement("option");
      option.value = JSON.stringify(e);
      option.textContent = e.program.replace(/\.mdt$/, "");
      examples.appendChild(option);
    }
  })
  .catch(() => {});
examples.addEventListener("change", () => {
  if (!examples.value) return;
  const e = JSON.parse(examples.value);
  examples.value = "";
  send({ kind: "example", program: e.program, tape: e.tape });
});

// --- Controls: each one call ------------------------------------------------------------
const speed = $<HTMLSelectElement>("cmbSpeed");
const click = (id: string, f: () => void) => $(id).addEventListener("click", f);
click("btnReset", () => command("reset"));
click("btnStep", () => command("step"));
click("btnStart", () => command("start", Number(speed.value)));
click("btnStop", () => command("stop"));
click("btnBack", () => command("back"));
click("btnHelp", () => window.open("aiuto/index.html", "_blank"));
click("btnLoadProgram", () => pick("loadProgram", ".mdt"));
click("btnSaveProgram", () => save("saveProgram", ".mdt", "programma.mdt"));
click("btnLoadInput", () => pick("loadTape", ".dat"));
click("btnSaveInput", () => save("saveTape", ".dat", "nastro.dat"));
click("btnAzzeraProgram", () => {
  if (window.confirm("Vuoi davvero cancellare tutti i dati inseriti?")) command("clear");
});
click("btnTrasferisci", () => command("writeTape"));
click("btnDiagram", () => openDiagram(send));
wireDiagram(send);
wireCheck(send);
click("btnStoria", openStoria);
wireStoria(send);
click("btnInsertProgram", () => command("insertRow", focusRow));
click("btnAppendProgram", () => command("appendRow", focusRow));
click("btnMoveUpProgram", () => command("moveRowUp", focusRow));
click("btnMoveDownProgram", () => command("moveRowDown", focusRow));
click("btnDeleteProgram", () => command("deleteRow", focusRow));
click("btnInsertSymbol", () => command("insertStripCell", focusCell));
click("btnDeleteSymbol", () => command("deleteStripCell", focusCell));
const initial = $<HTMLInputElement>("cmbInitialState");
initial.addEventListener("change", () => command("setInitialState", initial.value));
initial.addEventListener("keydown", (e) => {
  if (e.key === "Enter") command("setInitialState", initial.value);
});
const goTo = $<HTMLInputElement>("edtGoToStep");
goTo.addEventListener("keydown", (e) => {
  if (e.key === "Enter") command("goToStep", goTo.value);
});
click("btnStopPoint", () => command("toggleStopPoint", focusRow));
// The run keys from anywhere, as on the desktop: F5 "Avvia", Shift+F5 "Ferma", F10 "Passo",
// Shift+F10 "Indietro"; F9 marks the grid's current row as a stopping point, or unmarks it.
window.addEventListener("keydown", (e) => {
  if (e.key === "F9") {
    if (e.shiftKey || e.ctrlKey || e.altKey) return;
    command("toggleStopPoint", focusRow);
  } else if (e.key === "F5") command(e.shiftKey ? "stop" : "start", Number(speed.value));
  else if (e.key === "F10") command(e.shiftKey ? "back" : "step");
  else return;
  e.preventDefault();
});
grid.addEventListener("scroll", () => {
  sendView();
  command("ensureRows", 0); // a snapshot of the rows now in view
});
strip.addEventListener("scroll", () => {
  sendView();
  command("ensureStrip", 0);
});
window.addEventListener("resize", layout);

if ("serviceWorker" in navigator && location.protocol !== "file:")
  navigator.serviceWorker.register("service-worker.js").catch(() => {});
