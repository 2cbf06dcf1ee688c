// "Verifica": the grid's program on a case file's cases, in a results window of its own over
// the page, with the texts of the desktop's results window. A double click on a row puts its
// case on the tape, ready for "Passo".
import { movable } from "./panel";
import type { CheckResults, FromWorker, ToWorker } from "./protocol";

const $ = (id: string) => document.getElementById(id) as HTMLElement;
const panel = $("frmCheck");
const count = $("checkCount");
const progress = $("checkProgress");
const unused = $("checkUnused");
const rows = $("checkRows");

export function wireCheck(send: (m: ToWorker) => void) {
  movable(panel);
  const picker = document.createElement("input");
  picker.type = "file";
  picker.accept = ".casi,.mdt";
  picker.multiple = true; // a case file with the reference program it names
  picker.addEventListener("change", () => {
    const files = [...(picker.files ?? [])];
    if (files.length === 0) return;
    const casi = files.find((f) => f.name.toLowerCase().endsWith(".casi")) ?? files[0];
    $("checkTitle").textContent = `Verifica \u2014 ${casi.name}`;
    count.textContent = "Verifica in corso\u2026";
    count.className = "";
    progress.textContent = "";
    unused.textContent = "";
    rows.replaceChildren();
    panel.hidden = false;
    ($("btnCheckStop") as HTMLButtonElement).disabled = false;
    send({ kind: "check", files });
  });
  $("btnCheck").addEventListener("click", () => {
    picker.value = "";
    picker.click();
  });
  $("btnCheckStop").addEventListener("click", () => {
    send({ kind: "command", name: "stopCheck", args: [] });
    ($("btnCheckStop") as HTMLButtonElement).disabled = true;
    count.textContent = "Verifica interrotta";
    progress.textContent = "";
  });
  $("btnCheckClose").addEventListener("click", () => {
    send({ kind: "command", name: "stopCheck", args: [] });
    panel.hidden = true;
  });
  rows.addEventListener("dblclick", (e) => {
    const row = (e.target as HTMLElement).closest("tr");
    if (row) send({ kind: "command", name: "putCase", args: [Number(row.dataset.index)] });
  });
}

export function showCheck(m: Extract<FromWorker, { kind: "checkProgress" | "checkResults" }>) {
  if (panel.hidden) return;
  if (m.kind === "checkProgress") {
    progress.textContent = `${m.done} casi su ${m.cases}`;
    return;
  }
  showResults(m.results);
}

function showResults(r: CheckResults) {
  ($("btnCheckStop") as HTMLButtonElement).disabled = true;
  progress.textContent = "";
  count.textContent = r.count;
  count.className = r.allPassed ? "passed" : "failed";
  unused.textContent = r.unused;
  rows.replaceChildren(
    ...r.rows.map((cells, i) => {
      const tr = document.createElement("tr");
      tr.dataset.index = String(i);
      cells.forEach((text, column) => {
        const td = document.createElement("td");
        td.textContent = text;
        if (r.fullRows[i][column] !== text) td.title = r.fullRows[i][column];
        if (column === 0) td.className = cells[0] === "\u2714" ? "passed" : "failed";
        tr.appendChild(td);
      });
      return tr;
    }),
  );
}
