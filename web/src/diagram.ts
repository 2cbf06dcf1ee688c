// "Diagramma": the state diagram in a window of its own over the page, laid out from the
// session's DOT text (the desktop's), with the current state and the rule that applies next
// highlighted as the desktop's diagram window does.
import { movable } from "./panel";
import type { FromWorker, Snapshot, ToWorker } from "./protocol";

const panel = document.getElementById("frmDiagram") as HTMLElement;
const body = document.getElementById("diagramBody") as HTMLElement;
const note = document.getElementById("diagramNote") as HTMLElement;
let layoutWorker: Worker | undefined;
let shownVersion = -1; // the program whose picture is shown
let askedVersion = -1; // the program whose picture was asked for
let zoom = 1;
let last: Snapshot | undefined;

export function openDiagram(send: (m: ToWorker) => void) {
  panel.hidden = false;
  send({ kind: "command", name: "showDiagram", args: [1] });
  send({ kind: "diagram" });
  (document.getElementById("btnDiagramClose") as HTMLElement).focus();
}

export function wireDiagram(send: (m: ToWorker) => void) {
  document.getElementById("btnDiagramClose")!.addEventListener("click", () => {
    panel.hidden = true;
    send({ kind: "command", name: "showDiagram", args: [0] });
  });
  document.getElementById("btnDiagramFit")!.addEventListener("click", fit);
  movable(panel);
  body.addEventListener(
    "wheel",
    (e) => {
      if (!e.ctrlKey) return;
      e.preventDefault();
      setZoom(zoom * (e.deltaY < 0 ? 1.25 : 0.8));
    },
    { passive: false },
  );
}

function svg(): SVGSVGElement | null {
  return body.querySelector("svg");
}

function setZoom(z: number) {
  zoom = Math.min(8, Math.max(0.05, z));
  const s = svg();
  if (!s) return;
  const box = s.viewBox.baseVal;
  s.setAttribute("width", `${box.width * zoom}`);
  s.setAttribute("height", `${box.height * zoom}`);
}

function fit() {
  const s = svg();
  if (!s) return;
  const box = s.viewBox.baseVal;
  setZoom(Math.min(1, (body.clientWidth - 8) / box.width, (body.clientHeight - 8) / box.height));
}

// A new picture is asked for when the program drawn changed.
export function followSnapshot(s: Snapshot, send: (m: ToWorker) => void) {
  last = s;
  if (panel.hidden || s.diagramVersion === undefined) return;
  if (s.diagramVersion !== askedVersion && s.diagramVersion !== shownVersion) {
    askedVersion = s.diagramVersion;
    send({ kind: "diagram" });
  }
  highlight(s);
}

export function showDiagramText(m: Extract<FromWorker, { kind: "diagram" }>) {
  askedVersion = m.version;
  if (m.tooLarge !== undefined) {
    shownVersion = m.version;
    body.replaceChildren();
    note.textContent = m.tooLarge;
    return;
  }
  note.textContent = "Disposizione del diagramma…";
  layoutWorker ??= new Worker("diagram-worker.js");
  layoutWorker.onmessage = (e: MessageEvent<{ version: number; svg?: string; error?: string }>) => {
    if (e.data.version !== askedVersion) return; // a newer program is being laid out
    shownVersion = e.data.version;
    if (e.data.error !== undefined) {
      note.textContent = `Impossibile disporre il diagramma: ${e.data.error}`;
      return;
    }
    const statesBefore = body.querySelectorAll("g.node").length;
    body.innerHTML = e.data.svg!;
    note.textContent = "";
    // A new state refits the picture; a change of labels keeps the zoom.
    if (body.querySelectorAll("g.node").length !== statesBefore) fit();
    else setZoom(zoom);
    if (last) highlight(last);
  };
  layoutWorker.postMessage({ version: m.version, dot: m.dot });
}

function highlight(s: Snapshot) {
  for (const e of body.querySelectorAll(".current")) e.classList.remove("current");
  if (s.diagramNode !== undefined && s.diagramNode >= 0)
    body.querySelector(`#node${s.diagramNode + 1}`)?.classList.add("current");
  if (s.diagramEdge !== undefined && s.diagramEdge >= 0)
    body.querySelectorAll(`#edge${s.diagramEdge + 1} text`)[s.diagramLine!]?.classList.add("current");
}
