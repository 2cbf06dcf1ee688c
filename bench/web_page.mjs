// Measures the web page in Debian's Chromium: ready time from localhost, the busy beaver at
// speed 0 (to compare with the native nastro-run) and its "Storia", the answer to a key during
// an endless fast run, and typing into a 1,000-rule program and a 99,999-cell strip.
// Run after building the page: node bench/web_page.mjs   (prints one line per figure)
import { createRequire } from "node:module";
import { createServer } from "node:http";
import { readFile, writeFile, mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";

const root = path.join(path.dirname(new URL(import.meta.url).pathname), "..");
const { chromium } = createRequire(path.join(root, "web/package.json"))("playwright-core");
const dist = path.join(root, "web/dist");
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".css": "text/css" };
const server = createServer(async (req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
  try {
    const file = path.join(dist, name.endsWith("/") ? `${name}index.html` : name);
    res.writeHead(200, { "content-type": types[path.extname(file)] ?? "text/plain" }).end(await readFile(file));
  } catch {
    res.writeHead(404).end();
  }
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox"] });
const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];

async function open() {
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 } });
  const t0 = Date.now();
  await page.goto(base);
  await page.waitForSelector("main[aria-busy=false]");
  return { page, ready: Date.now() - t0 };
}
async function load(page, file) {
  const chooser = page.waitForEvent("filechooser");
  await page.locator("#btnLoadProgram").click();
  await (await chooser).setFiles(file);
  await page.waitForFunction(() => document.querySelector("#sbProgram input")?.value !== "");
}
// Time from a key press in a strip cell to the cell showing it, measured inside the page.
async function keyAnswer(page, name) {
  const cell = page.getByRole("combobox", { name, exact: true });
  await cell.click();
  const times = [];
  for (let i = 0; i < 15; ++i) {
    await page.evaluate(() => {
      window.__t = performance.now();
      document.activeElement.addEventListener("input", () => (window.__dt = performance.now() - window.__t), { once: true });
    });
    await page.keyboard.press("1");
    await page.waitForFunction(() => window.__dt !== undefined);
    times.push(await page.evaluate(() => { const d = window.__dt; window.__dt = undefined; requestAnimationFrame(() => {}); return d; }));
  }
  return median(times);
}

const readies = [];
for (let i = 0; i < 5; ++i) {
  const { page, ready } = await open();
  readies.push(ready);
  await page.close();
}
console.log(`pagina pronta da localhost: mediana ${median(readies)} ms (5 aperture)`);

{
  const { page } = await open();
  await load(page, path.join(root, "examples/busy-beaver-5.mdt"));
  await page.locator("#cmbSpeed").selectOption("0");
  const times = [];
  for (let i = 0; i < 3; ++i) {
    await page.getByRole("button", { name: "Reset" }).click();
    await page.waitForFunction(() => document.getElementById("lblSteps").textContent === "Passi: 0");
    // From the click on "Avvia" to the counter showing the halt, measured inside the page.
    times.push(await page.evaluate(() => new Promise((done) => {
      const steps = document.getElementById("lblSteps");
      const t0 = performance.now();
      new MutationObserver((_, o) => {
        if (steps.textContent === "Passi: 47.176.870") { o.disconnect(); done(performance.now() - t0); }
      }).observe(steps, { childList: true, characterData: true, subtree: true });
      document.getElementById("btnStart").click();
    })));
  }
  console.log(`busy beaver 5 a velocità 0 in Chromium, da "Avvia" a "Passi: 47.176.870": mediana ${median(times).toFixed(1)} ms (3 corse)`);
  // "Storia" of that run: from the click to its first picture (the rows read from the history,
  // the view painted in the worker), then from a wheel notch to the zoomed view's pixels.
  const painted = (act) => page.evaluate((act) => new Promise((done) => {
    const canvas = document.getElementById("storiaCanvas");
    const before = canvas.dataset.painted;
    const t0 = performance.now();
    new MutationObserver((_, o) => {
      if (canvas.dataset.painted !== before) { o.disconnect(); done(performance.now() - t0); }
    }).observe(canvas, { attributes: true });
    if (act === "open") document.getElementById("btnStoria").click();
    else canvas.dispatchEvent(new WheelEvent("wheel", { deltaY: act === "in" ? -100 : 100, clientX: 300, clientY: 300, bubbles: true, cancelable: true }));
  }), act);
  const opened = await painted("open");
  const zooms = [];
  for (let i = 0; i < 10; ++i) zooms.push(await painted(i < 5 ? "in" : "out"));
  console.log(`"Storia" del busy beaver 5 (1.000 righe × 12.289 celle): prima figura in ${opened.toFixed(1)} ms; ` +
    `un passo di rotellina fino alla nuova figura: mediana ${median(zooms).toFixed(1)} ms (10)`);
  await page.close();
}

{
  const { page } = await open();
  const dir = await mkdtemp(path.join(tmpdir(), "nastro-bench-"));
  const counter = path.join(dir, "contatore.mdt");
  await writeFile(counter, "(inc,1,inc,0,>)\n(inc,0,back,1,<)\n(inc,_,back,1,<)\n(back,0,back,0,<)\n(back,1,back,1,<)\n(back,_,inc,_,>)\n");
  await load(page, counter);
  console.log(`tasto in una cella, a macchina ferma: mediana ${(await keyAnswer(page, "Cella 2")).toFixed(1)} ms`);
  await page.locator("#cmbSpeed").selectOption("0");
  await page.getByRole("button", { name: "Avvia" }).click();
  await page.waitForFunction(() => document.querySelector("#shpRun").classList.contains("running"));
  console.log(`tasto in una cella durante una corsa infinita a velocità 0: mediana ${(await keyAnswer(page, "Cella 3")).toFixed(1)} ms`);
  // From the click on "Ferma" to the indicator turning red, measured inside the page.
  const stops = [];
  for (let i = 0; i < 5; ++i) {
    if (i > 0) {
      await page.getByRole("button", { name: "Avvia" }).click();
      await page.waitForFunction(() => document.querySelector("#shpRun").classList.contains("running"));
    }
    stops.push(await page.evaluate(() => new Promise((done) => {
      const run = document.querySelector("#shpRun");
      const t0 = performance.now();
      new MutationObserver((_, o) => {
        if (!run.classList.contains("running")) { o.disconnect(); done(performance.now() - t0); }
      }).observe(run, { attributes: true });
      document.getElementById("btnStop").click();
    })));
  }
  console.log(`da "Ferma" all'indicatore rosso durante una corsa a velocità 0: mediana ${median(stops).toFixed(1)} ms, massimo ${Math.max(...stops).toFixed(1)} ms`);

  const big = path.join(dir, "mille.mdt");
  const rules = [];
  for (let i = 0; i < 1000; ++i) rules.push(`(s${i},1,s${i + 1},1,>)`);
  await writeFile(big, rules.join("\n") + "\n");
  await load(page, big);
  const strip = path.join(dir, "lungo.dat");
  await writeFile(strip, "1 ".repeat(99998) + "1\n");
  const chooser = page.waitForEvent("filechooser");
  await page.locator("#btnLoadInput").click();
  await (await chooser).setFiles(strip);
  await page.waitForFunction(() => document.querySelector("#sbInput input")?.value === "1");
  console.log(`tasto in una cella con 1.000 regole e 99.999 celle: mediana ${(await keyAnswer(page, "Cella 5")).toFixed(1)} ms`);
  await page.close();
}
await browser.close();
server.close();
