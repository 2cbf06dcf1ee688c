// "Storia": the tape's history as a picture in a window of its own over the page, as the
// desktop's Storia window: one row per kept step, one column per cell, a colour per symbol, the
// head in red. The rows are read from the session's kept history when the window opens and on
// "Aggiorna"; between two readings only the mark of the step the machine stands at moves. The
// worker paints the pixels of the part in view (the desktop's own painting, compiled to
// WebAssembly), so the cost follows the view, not the run. The wheel zooms around the pointer, a
// drag moves, a click on a row goes to that step; on a tablet two fingers pinch to zoom.
import { movable } from "./panel";
import type { FromWorker, Snapshot, StoriaTrace, StoriaView, ToWorker } from "./protocol";

// The desktop's measures: a short run is not blown up beyond kMaxFitCell pixels a cell when
// fitted, nor zoomed beyond kMaxCell; a press that moves less than kDragSlack is a click.
const kMaxFitCell = 64;
const kMaxCell = 256;
const kWheelFactor = 1.25;
const kDragSlack = 3;
const kOutside = "#e8e8e8";
const kCurrentRow = "#00a000";
const kHeadPath = "rgba(208, 0, 0, 0.7)";
const kCaptionBack = "#f4f4f4";
// The most pixels the worker paints for one view (web/wasm/session_web.cpp).
const kMostPixels = 3840 * 2160;

const $ = (id: string) => document.getElementById(id) as HTMLElement;
const panel = $("frmStoria");
const body = $("storiaBody");
const canvas = $("storiaCanvas") as HTMLCanvasElement;
const caption = $("storiaCaption");

let send: (m: ToWorker) => void = () => {};
let trace: StoriaTrace | undefined;
// Where the picture stands, in the canvas's CSS pixels: column c's left edge at
// offsetX + c * cellWidth, row r's top at offsetY + r * rowHeight.
let cellWidth = 1;
let rowHeight = 1;
let offsetX = 0;
let offsetY = 0;
let userView = false; // zoomed or moved: no longer fitted
let currentStep = 0;
let currentRow = -1;

interface Placement {
  offsetX: number;
  offsetY: number;
  cellWidth: number;
  rowHeight: number;
  width?: number; // the view's size in CSS pixels, for a picture painted for it
  height?: number;
}
// The last picture painted, and where it stood: shown moved and scaled at once while the worker
// paints the new view. One painting at a time is asked for; a view changed meanwhile is asked
// for when it arrives.
let shown: { image: HTMLCanvasElement; at: Placement } | undefined;
let asked: { id: number; at: Placement } | undefined;
let askAgain = false;
let nextId = 1;
// "Salva immagine": the name chosen and the rows the image is of, while the worker paints it.
let imageName = "";
let imageCaption = "";
let imageHeads: number[] = [];

const rows = () => trace?.steps.length ?? 0;
const columns = () => trace?.columns ?? 0;
const viewWidth = () => canvas.clientWidth;
const viewHeight = () => canvas.clientHeight;
const placement = (): Placement => ({ offsetX, offsetY, cellWidth, rowHeight });

export function openStoria() {
  panel.hidden = false;
  userView = false; // opening fits, as the desktop's window on showing
  send({ kind: "storia" });
  ($("btnStoriaClose") as HTMLButtonElement).focus();
}

export function wireStoria(sendToWorker: (m: ToWorker) => void) {
  send = sendToWorker;
  movable(panel);
  $("btnStoriaClose").addEventListener("click", () => {
    panel.hidden = true;
    trace = undefined;
    shown = undefined;
    send({ kind: "command", name: "closeStoria", args: [] });
  });
  $("btnStoriaFit").addEventListener("click", () => {
    userView = false;
    changed();
  });
  $("btnStoriaRefresh").addEventListener("click", () => send({ kind: "storia" }));
  $("btnStoriaSave").addEventListener("click", () => {
    if (!trace) return;
    const typed = window.prompt("Nome del file", "storia.png");
    if (!typed) return;
    imageName = typed.toLowerCase().endsWith(".png") ? typed : `${typed}.png`;
    imageCaption = trace.caption;
    imageHeads = trace.heads;
    send({ kind: "storiaImage" });
  });
  canvas.addEventListener(
    "wheel",
    (e) => {
      e.preventDefault();
      if (rows() === 0 || e.deltaY === 0) return;
      zoomAt(e.deltaY < 0 ? kWheelFactor : 1 / kWheelFactor, e.offsetX, e.offsetY);
    },
    { passive: false },
  );
  wirePointer();
  new ResizeObserver(() => {
    if (!panel.hidden && trace) changed();
  }).observe(body);
}

function wirePointer() {
  // One pointer: a press, then a drag or a click. Two (fingers on a tablet): they pinch, zooming
  // around their midpoint and moving with it; nothing they do is a click.
  let press: { x: number; y: number; lastX: number; lastY: number; dragged: boolean } | undefined;
  const pointers = new Map<number, { x: number; y: number }>();
  let pinch: { distance: number; x: number; y: number } | undefined;
  const pinchNow = () => {
    const [a, b] = [...pointers.values()];
    return { distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)), x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
  };
  canvas.addEventListener("pointerdown", (e) => {
    if (e.button !== 0) return;
    canvas.setPointerCapture(e.pointerId);
    pointers.set(e.pointerId, { x: e.offsetX, y: e.offsetY });
    if (pointers.size === 2) {
      press = undefined;
      pinch = pinchNow();
      return;
    }
    if (pointers.size === 1)
      press = { x: e.offsetX, y: e.offsetY, lastX: e.offsetX, lastY: e.offsetY, dragged: false };
  });
  canvas.addEventListener("pointermove", (e) => {
    if (!pointers.has(e.pointerId) || rows() === 0) return;
    pointers.set(e.pointerId, { x: e.offsetX, y: e.offsetY });
    if (pinch && pointers.size === 2) {
      const now = pinchNow();
      offsetX += now.x - pinch.x;
      offsetY += now.y - pinch.y;
      zoomAt(now.distance / pinch.distance, now.x, now.y);
      pinch = now;
      return;
    }
    if (!press) return;
    if (!press.dragged && Math.hypot(e.offsetX - press.x, e.offsetY - press.y) < kDragSlack) return;
    press.dragged = true;
    offsetX += e.offsetX - press.lastX;
    offsetY += e.offsetY - press.lastY;
    press.lastX = e.offsetX;
    press.lastY = e.offsetY;
    userView = true;
    changed();
  });
  const release = (e: PointerEvent) => {
    pointers.delete(e.pointerId);
    if (pointers.size < 2) pinch = undefined;
    const p = press;
    press = undefined;
    return p;
  };
  canvas.addEventListener("pointerup", (e) => {
    const p = release(e);
    if (!p || p.dragged || e.button !== 0) return;
    const row = Math.floor((e.offsetY - offsetY) / rowHeight);
    if (trace && row >= 0 && row < rows())
      send({ kind: "command", name: "goToStep", args: [String(trace.steps[row])] });
  });
  canvas.addEventListener("pointercancel", release);
}

// New rows from the worker: fitted unless the user placed the picture.
export function showStoria(m: Extract<FromWorker, { kind: "storia" }>) {
  if (panel.hidden) return;
  trace = m.trace;
  caption.textContent = trace.caption;
  caption.title = trace.caption;
  shown = undefined;
  asked = undefined; // a painting of the old rows, if one is on its way, is not shown
  askAgain = false;
  currentRow = rowOfStep(currentStep);
  changed();
}

// Each snapshot: the mark on the row of the step the machine stands at.
export function followStoria(s: Snapshot) {
  currentStep = s.step;
  if (panel.hidden || !trace) return;
  const row = rowOfStep(s.step);
  if (row === currentRow) return;
  currentRow = row;
  draw();
}

// The last kept row at or before the step.
function rowOfStep(step: number): number {
  const steps = trace?.steps ?? [];
  let lo = 0;
  let hi = steps.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (steps[mid] <= step) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}

function fitNow() {
  const W = viewWidth();
  const H = viewHeight();
  if (rows() === 0 || W <= 0 || H <= 0) return;
  // The rows fill the view both ways: a long run is tall and narrow, a copy wide.
  cellWidth = Math.min(W / columns(), kMaxFitCell);
  rowHeight = Math.min(H / rows(), kMaxFitCell);
  offsetX = (W - cellWidth * columns()) / 2;
  offsetY = 0;
}

function zoomAt(factor: number, x: number, y: number) {
  // The cell under (x, y) stays under it; each axis keeps within one and kMaxCell pixels a
  // cell, or the fitted size when that is smaller.
  const cx = (x - offsetX) / cellWidth;
  const cy = (y - offsetY) / rowHeight;
  const minW = Math.min(1, viewWidth() / columns());
  const minH = Math.min(1, viewHeight() / Math.max(rows(), 1));
  cellWidth = Math.min(Math.max(cellWidth * factor, minW), kMaxCell);
  rowHeight = Math.min(Math.max(rowHeight * factor, minH), kMaxCell);
  offsetX = x - cx * cellWidth;
  offsetY = y - cy * rowHeight;
  userView = true;
  changed();
}

// The view changed: drawn at once from the last picture, and its own pixels asked for.
function changed() {
  if (!userView) fitNow();
  draw();
  ask();
}

function ask() {
  if (!trace) return;
  if (asked) {
    askAgain = true;
    return;
  }
  // Pixel for pixel, unless that passes what the worker paints at once: then a little coarser.
  const area = Math.max(1, viewWidth() * viewHeight());
  const ratio = Math.min(window.devicePixelRatio || 1, Math.sqrt(kMostPixels / area));
  const width = Math.max(1, Math.floor(viewWidth() * ratio));
  const height = Math.max(1, Math.floor(viewHeight() * ratio));
  asked = { id: nextId++, at: { ...placement(), width: viewWidth(), height: viewHeight() } };
  const view: StoriaView = {
    firstColumn: -offsetX / cellWidth,
    firstRow: -offsetY / rowHeight,
    cellWidth: (cellWidth * width) / viewWidth(),
    rowHeight: (rowHeight * height) / viewHeight(),
    width,
    height,
  };
  send({ kind: "storiaPaint", id: asked.id, view });
}

export function showStoriaPixels(m: Extract<FromWorker, { kind: "storiaPixels" }>) {
  if (!asked || m.id !== asked.id) return;
  const at = asked.at;
  asked = undefined;
  if (m.pixels && trace) {
    const image = document.createElement("canvas");
    image.width = m.width;
    image.height = m.height;
    image.getContext("2d")!.putImageData(new ImageData(m.pixels as Uint8ClampedArray<ArrayBuffer>, m.width, m.height), 0, 0);
    shown = { image, at };
    draw();
    canvas.dataset.painted = String(m.id); // which view's pixels are shown (tests, benchmarks)
  }
  if (askAgain) {
    askAgain = false;
    ask();
  }
}

function draw() {
  const ratio = window.devicePixelRatio || 1;
  const W = viewWidth();
  const H = viewHeight();
  if (W <= 0 || H <= 0) return;
  const width = Math.max(1, Math.round(W * ratio));
  const height = Math.max(1, Math.round(H * ratio));
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  const g = canvas.getContext("2d")!;
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.fillStyle = kOutside;
  g.fillRect(0, 0, width, height);
  g.setTransform(width / W, 0, 0, height / H, 0, 0);
  if (shown) {
    // The last picture where its cells now stand.
    const sx = cellWidth / shown.at.cellWidth;
    const sy = rowHeight / shown.at.rowHeight;
    g.imageSmoothingEnabled = false;
    const { at } = shown;
    g.drawImage(shown.image, offsetX - at.offsetX * sx, offsetY - at.offsetY * sy, at.width! * sx, at.height! * sy);
  }
  if (trace) strokeHeadPath(g, trace.heads, placement(), W, H);
  if (currentRow >= 0) {
    const y = Math.floor(offsetY + (currentRow + 0.5) * rowHeight) + 0.5;
    g.strokeStyle = kCurrentRow;
    g.lineWidth = 1;
    g.beginPath();
    g.moveTo(0, y);
    g.lineTo(W, y);
    g.stroke();
  }
}

// The head's cells of consecutive rows joined by a thin red line, when rows are three pixels
// tall or more (denser rows already show the path as the head's pixels).
function strokeHeadPath(g: CanvasRenderingContext2D, heads: number[], at: Placement, W: number, H: number) {
  if (at.rowHeight < 3 || heads.length < 2) return;
  const first = Math.max(0, Math.floor(-at.offsetY / at.rowHeight) - 1);
  const last = Math.min(heads.length - 1, Math.ceil((H - at.offsetY) / at.rowHeight) + 1);
  g.save();
  g.beginPath();
  g.rect(0, 0, W, H);
  g.clip();
  g.strokeStyle = kHeadPath;
  g.lineWidth = Math.min(Math.max(Math.min(at.cellWidth, at.rowHeight) / 6, 1), 3);
  g.beginPath();
  let drawing = false;
  for (let row = first; row <= last; ++row) {
    if (heads[row] < 0) {
      drawing = false;
      continue;
    }
    const x = at.offsetX + (heads[row] + 0.5) * at.cellWidth;
    const y = at.offsetY + (row + 0.5) * at.rowHeight;
    if (drawing) g.lineTo(x, y);
    else g.moveTo(x, y);
    drawing = true;
  }
  g.stroke();
  g.restore();
}

// The image painted: the head's path over the rows, the caption on its band, as the desktop's
// PNG; then downloaded.
export function saveStoriaImage(m: Extract<FromWorker, { kind: "storiaImage" }>) {
  const i = m.image;
  const image = document.createElement("canvas");
  image.width = i.width;
  image.height = i.height;
  const g = image.getContext("2d")!;
  g.putImageData(new ImageData(i.pixels as Uint8ClampedArray<ArrayBuffer>, i.width, i.height), 0, 0);
  const at = { offsetX: 0, offsetY: i.captionHeight, cellWidth: i.cellWidth, rowHeight: i.rowHeight };
  strokeHeadPath(g, imageHeads, at, i.width, i.height);
  g.fillStyle = kCaptionBack;
  g.fillRect(0, 0, i.width, i.captionHeight);
  g.fillStyle = "#000";
  g.font = '12px "DejaVu Sans", Verdana, sans-serif';
  g.fillText(imageCaption, 4, 15);
  const name = imageName;
  image.toBlob((blob) => {
    if (!blob) return;
    const url = URL.createObjectURL(blob);
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
  }, "image/png");
}
