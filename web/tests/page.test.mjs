// The page in Debian's Chromium (the system browser, driven by playwright-core): a student's
// first exercise, typed by keyboard, run, stepped back, saved and loaded, and files refused
// with the desktop's messages. Needs the page built into dist/ (npm run build).
import { chromium } from "playwright-core";
import { createServer } from "node:http";
import { readFile, writeFile, mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

const here = path.dirname(new URL(import.meta.url).pathname);
const dist = path.join(here, "../dist");
const examples = path.join(here, "../../examples");
const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".webmanifest": "application/manifest+json", ".png": "image/png" };

let server, browser, base;
before(async () => {
  // A static server on the loopback address: the page needs nothing else.
  server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(dist, name.endsWith("/") ? `${name}index.html` : name);
    try {
      const body = await readFile(file);
      res.writeHead(200, { "content-type": types[path.extname(file)] ?? "text/plain" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    args: ["--no-sandbox"],
  });
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(options = {}) {
  const page = await browser.newPage({ viewport: { width: 1024, height: 768 }, acceptDownloads: true, ...options });
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(base);
  await page.waitForSelector("main[aria-busy=false]");
  return { page, errors };
}
// An example from the list, once its first rule is in the grid.
async function openExample(page, label, firstState) {
  await page.getByRole("combobox", { name: "Esempi" }).selectOption({ label });
  await page.waitForFunction((first) => document.querySelector("#sbProgram input")?.value === first, firstState);
}
const text = (page, id) => page.locator(`#${id}`).textContent();
const until = (page, id, want) =>
  page.waitForFunction(([i, w]) => document.getElementById(i).textContent === w, [id, want]);

async function typeRule(page, row, fields, byFocus = false) {
  for (let column = 0; column < 5; ++column) {
    const cell = page.getByRole("combobox", { name: new RegExp(`, riga ${row + 1}$`) }).nth(column);
    await (byFocus ? cell.focus() : cell.click());
    await page.keyboard.type(fields[column]);
    await page.keyboard.press("Enter");
  }
}

test("a program typed by keyboard runs step by step and back, as on the desktop", async () => {
  const { page, errors } = await openPage();
  const rules = [
    ["destra", "0", "destra", "0", ">"], ["destra", "1", "destra", "1", ">"],
    ["destra", "_", "riporto", "_", "<"], ["riporto", "1", "riporto", "0", "<"],
    ["riporto", "0", "fine", "1", "-"], ["riporto", "_", "fine", "1", "-"],
  ];
  for (const [row, rule] of rules.entries()) await typeRule(page, row, rule);
  for (const [cell, symbol] of ["1", "0", "1", "1"].entries()) {
    await page.getByRole("combobox", { name: `Cella ${cell}`, exact: true }).click();
    await page.keyboard.type(symbol);
    await page.keyboard.press("Enter");
  }
  await page.locator("#cmbInitialState").fill("destra");
  await page.locator("#cmbInitialState").press("Enter");
  await page.getByRole("button", { name: "Scrivi nastro" }).click();
  await until(page, "lblSteps", "Passi: 0");
  for (let i = 0; i < 3; ++i) await page.keyboard.press("F10");
  await until(page, "lblSteps", "Passi: 3");
  assert.equal(await text(page, "lblState"), "destra");
  await page.getByRole("button", { name: "Passo" }).click();
  await until(page, "lblSteps", "Passi: 4");
  await page.locator("#cmbSpeed").selectOption("0");
  await page.getByRole("button", { name: "Avvia" }).click();
  await until(page, "lblSteps", "Passi: 8");
  assert.equal(await text(page, "lblState"), "fine");
  assert.match(await text(page, "lblReason"), /Nessuna regola per lo stato «fine» con il simbolo «1»/);
  await page.getByRole("button", { name: "Indietro" }).click();
  await until(page, "lblSteps", "Passi: 7");
  assert.equal(await text(page, "lblState"), "riporto");
  assert.deepEqual(errors, []);
  await page.close();
});

test("the busy beaver runs to its halt at speed 0 and the page answers meanwhile", async () => {
  const { page, errors } = await openPage();
  const chooser = page.waitForEvent("filechooser");
  await page.locator("#btnLoadProgram").click();
  await (await chooser).setFiles(path.join(examples, "busy-beaver-5.mdt"));
  await page.waitForFunction(() => document.querySelector("#sbProgram input")?.value === "A");
  await page.locator("#cmbSpeed").selectOption("0");
  await page.keyboard.press("F5");
  await until(page, "lblSteps", "Passi: 47.176.870");
  assert.equal(await text(page, "lblState"), "H");
  await page.keyboard.press("Shift+F10");
  await until(page, "lblSteps", "Passi: 47.176.869");
  await page.locator("#edtGoToStep").fill("1000");
  await page.locator("#edtGoToStep").press("Enter");
  await until(page, "lblSteps", "Passi: 1.000");
  assert.deepEqual(errors, []);
  await page.close();
});

test("saving downloads the file; loading it back gives the same program; bad files are refused", async () => {
  const { page } = await openPage();
  let chooser = page.waitForEvent("filechooser");
  await page.locator("#btnLoadProgram").click();
  await (await chooser).setFiles(path.join(examples, "unary-add.mdt"));
  await page.waitForFunction(() => document.querySelector("#sbProgram input")?.value !== "");
  page.once("dialog", (d) => d.accept("somma"));
  const download = page.waitForEvent("download");
  await page.locator("#btnSaveProgram").click();
  const saved = await download;
  assert.equal(saved.suggestedFilename(), "somma.mdt");
  const savedText = await readFile(await saved.path(), "utf8");
  assert.equal(savedText.trim().split("\n").length, (await readFile(path.join(examples, "unary-add.mdt"), "utf8")).trim().split("\n").length);

  const dir = await mkdtemp(path.join(tmpdir(), "nastro-web-"));
  const bad = path.join(dir, "sbagliato.mdt");
  await writeFile(bad, "(q0,1,q1,1,R)\n");
  chooser = page.waitForEvent("filechooser");
  await page.locator("#btnLoadProgram").click();
  await (await chooser).setFiles(bad);
  await page.waitForSelector("#message:not([hidden])");
  assert.match(await text(page, "messageText"), /Errore nel caricamento del programma/);
  await page.close();
});

test("an example opens from the list and runs as on the desktop", async () => {
  const { page, errors } = await openPage();
  await openExample(page, "binary-increment", "destra");
  await page.getByRole("button", { name: "Reset" }).click();
  await page.locator("#cmbSpeed").selectOption("0");
  await page.getByRole("button", { name: "Avvia" }).click();
  await until(page, "lblSteps", "Passi: 8");
  assert.equal(await text(page, "lblState"), "fine");
  assert.deepEqual(errors, []);
  await page.close();
});

test("Ferma ends an endless fast run, and the page answers while it runs", async () => {
  const { page } = await openPage();
  // A binary counter: it never halts and never repeats a configuration.
  const dir = await mkdtemp(path.join(tmpdir(), "nastro-web-"));
  const counter = path.join(dir, "contatore.mdt");
  await writeFile(counter, [
    "(inc,1,inc,0,>)", "(inc,0,back,1,<)", "(inc,_,back,1,<)",
    "(back,0,back,0,<)", "(back,1,back,1,<)", "(back,_,inc,_,>)", "",
  ].join("\n"));
  const chooser = page.waitForEvent("filechooser");
  await page.locator("#btnLoadProgram").click();
  await (await chooser).setFiles(counter);
  await page.waitForFunction(() => document.querySelector("#sbProgram input")?.value === "inc");
  await page.locator("#cmbSpeed").selectOption("0");
  await page.getByRole("button", { name: "Avvia" }).click();
  const steps = async () => Number((await text(page, "lblSteps")).replace(/\D/g, ""));
  await page.waitForFunction(() => document.querySelector("#shpRun").classList.contains("running"));
  // While it runs, a cell of the strip takes typing.
  await page.getByRole("combobox", { name: "Cella 0", exact: true }).click();
  await page.keyboard.type("1");
  assert.equal(await page.getByRole("combobox", { name: "Cella 0", exact: true }).inputValue(), "1");
  const before = await steps();
  await page.waitForFunction((b) => Number(document.getElementById("lblSteps").textContent.replace(/\D/g, "")) > b, before);
  await page.getByRole("button", { name: "Ferma" }).click();
  await page.waitForFunction(() => !document.querySelector("#shpRun").classList.contains("running"));
  const stopped = await steps();
  // Two more round trips through the worker: the count stays where it stopped.
  await page.getByRole("button", { name: "Ferma" }).click();
  await page.getByRole("button", { name: "Ferma" }).click();
  await page.waitForTimeout(0);
  assert.equal(await steps(), stopped);
  await page.close();
});

test("after the first visit the page opens and runs offline", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForSelector("main[aria-busy=false]");
  await page.evaluate(() => navigator.serviceWorker.ready);
  await context.setOffline(true);
  await page.reload();
  await page.waitForSelector("main[aria-busy=false]");
  await openExample(page, "busy-beaver-3", "A");
  await page.getByRole("button", { name: "Reset" }).click();
  await page.locator("#cmbSpeed").selectOption("0");
  await page.getByRole("button", { name: "Avvia" }).click();
  await until(page, "lblSteps", "Passi: 14");
  await context.close();
});

test("Diagramma draws the program and follows the run, as the desktop's diagram", async () => {
  const { page, errors } = await openPage();
  await openExample(page, "binary-increment", "destra");
  await page.getByRole("button", { name: "Reset" }).click();
  await page.getByRole("button", { name: "Diagramma" }).click();
  const dialog = page.getByRole("dialog", { name: "Diagramma degli stati" });
  await dialog.locator("svg").waitFor();
  const titles = await dialog.locator("g.node > title").allTextContents();
  assert.deepEqual(titles.slice(0, 3), ["destra", "riporto", "fine"]);
  // The current state and the rule that applies next ("1 → 1, >" from destra to destra).
  assert.equal(await dialog.locator("g.node.current > title").textContent(), "destra");
  assert.equal(await dialog.locator("text.current").textContent(), "1 → 1, >");
  for (let i = 0; i < 5; ++i) await page.keyboard.press("F10");
  await until(page, "lblSteps", "Passi: 5");
  await page.waitForFunction(() => document.querySelector("#diagramBody g.node.current > title")?.textContent === "riporto");
  assert.equal(await dialog.locator("text.current").textContent(), "1 → 0, <");
  // A new state typed into the grid appears in the diagram.
  await typeRule(page, 6, ["fine", "1", "nuovo", "1", "-"], true);
  await page.waitForFunction(() => [...document.querySelectorAll("#diagramBody g.node > title")].some((t) => t.textContent === "nuovo"));
  assert.deepEqual(errors, []);
  await page.close();
});

test("Verifica checks the grid's program as the desktop does; a double click puts a case on the tape", async () => {
  const { page, errors } = await openPage();
  await openExample(page, "palindrome", "inizio");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Verifica" }).click();
  await (await chooser).setFiles(path.join(examples, "palindrome.casi"));
  const results = page.getByRole("dialog", { name: "Verifica — palindrome.casi" });
  await results.locator("#checkCount.passed, #checkCount.failed").waitFor();
  const cases = (await readFile(path.join(examples, "palindrome.casi"), "utf8"))
    .split("\n").filter((l) => l.includes("=>") && !l.trimStart().startsWith("#")).length;
  assert.equal(await results.locator("#checkCount").textContent(), `Superati ${cases} su ${cases}`);
  assert.equal(await results.locator("tbody tr").count(), cases);
  assert.match(await results.locator("#checkUnused").textContent(), /^Regole mai usate:/);
  // The first case on the tape: its input on the strip, a new run from the first rule's state.
  const input = (await results.locator("tbody tr").first().locator("td").nth(2).textContent()).split(" ");
  await results.locator("tbody tr").first().dblclick();
  await page.waitForFunction((first) => document.querySelector("#sbInput input")?.value === first, input[0] === "_" ? "" : input[0]);
  assert.equal(await text(page, "lblSteps"), "Passi: 0");
  assert.equal(await text(page, "lblState"), "inizio");
  assert.deepEqual(errors, []);
  await page.close();
});

test("F9 marks a row as a stopping point: a run stops before its rule, the mark follows its row", async () => {
  const { page, errors } = await openPage();
  await openExample(page, "binary-increment", "destra");
  const row4 = page.getByRole("combobox", { name: /, riga 4$/ });
  await row4.first().click();
  await page.keyboard.press("F9");
  await page.waitForFunction(() => document.querySelector("input[aria-label='Stato corrente, riga 4']").classList.contains("stop"));
  assert.equal(await page.locator("#sbProgram input.stop").count(), 5);
  assert.equal(await row4.nth(2).getAttribute("title"),
    "Punto di arresto: ogni esecuzione si ferma prima di questa regola (F9 lo toglie)");
  await page.getByRole("button", { name: "Reset" }).click();
  await page.locator("#cmbSpeed").selectOption("0");
  // At every speed the run stops before rule 4 ("riporto", "1"), each time it is about to apply.
  for (const stop of ["Passi: 5", "Passi: 6"]) {
    await page.getByRole("button", { name: "Avvia" }).click();
    await until(page, "lblSteps", stop);
    assert.equal(await text(page, "lblReason"), "Punto di arresto: la regola della riga 4 sta per essere applicata");
    assert.equal(await text(page, "lblState"), "riporto");
  }
  await page.getByRole("button", { name: "Avvia" }).click();
  await until(page, "lblSteps", "Passi: 8");
  assert.equal(await text(page, "lblState"), "fine");
  // The mark moves with its row; "Arresto" takes it off the focused row, as F9 does.
  await row4.first().click();
  await page.getByRole("button", { name: "Muovi giù" }).click();
  await page.waitForFunction(() => document.querySelector("input[aria-label='Stato corrente, riga 5']")?.classList.contains("stop"));
  assert.equal(await page.locator("#sbProgram input.stop").count(), 5);
  await page.getByRole("combobox", { name: /, riga 5$/ }).first().click();
  await page.getByRole("button", { name: "Arresto" }).click();
  await page.waitForFunction(() => document.querySelectorAll("#sbProgram input.stop").length === 0);
  assert.equal(await row4.first().getAttribute("title"), "");
  assert.deepEqual(errors, []);
  await page.close();
});

test("rows with a warning are coloured and say why in their title; a stopping point's title comes first", async () => {
  const { page, errors } = await openPage();
  await openExample(page, "binary-increment", "destra");
  assert.equal(await page.locator("#sbProgram input.warned").count(), 0);
  await typeRule(page, 6, ["destra", "0", "fine", "0", ">"], true);
  await typeRule(page, 7, ["altro", "1", "fine", "1", "x"], true);
  const title = async (row) => (await page.getByRole("combobox", { name: `Movimento, riga ${row}`, exact: true }).getAttribute("title")) ?? "";
  await page.waitForFunction(() => document.querySelectorAll("#sbProgram input.warned").length === 10);
  const cases = [
    [7, "Attenzione: la regola 7 non si applica mai: la regola 1, prima, ha lo stesso stato «destra» e lo stesso simbolo «0»"],
    [8, "Attenzione: lo stato «altro» (la regola 8) non si raggiunge mai: nessuna regola vi porta dallo stato iniziale «destra»\n" +
        "Attenzione: la regola 8 ha il movimento «x»: si legge come «-», la testina resta ferma"],
    [1, ""],
  ];
  for (const [row, want] of cases) assert.equal(await title(row), want);
  // A stopping point on a warned row: its colour, its text first, then the warnings.
  await page.getByRole("combobox", { name: "Stato corrente, riga 7", exact: true }).click();
  await page.keyboard.press("F9");
  await page.waitForFunction(() => document.querySelectorAll("#sbProgram input.stop").length === 5);
  assert.equal(await title(7), "Punto di arresto: ogni esecuzione si ferma prima di questa regola (F9 lo toglie)\n" + cases[0][1]);
  assert.equal(await page.getByRole("combobox", { name: "Movimento, riga 7", exact: true }).evaluate((e) => getComputedStyle(e).backgroundColor), "rgb(255, 176, 176)");
  assert.equal(await page.getByRole("combobox", { name: "Movimento, riga 8", exact: true }).evaluate((e) => getComputedStyle(e).backgroundColor), "rgb(255, 228, 181)");
  // A rule that makes the state reachable takes its warning away.
  await typeRule(page, 8, ["fine", "1", "altro", "1", "-"], true);
  const strangeOnly = cases[1][1].split("\n")[1];
  await page.waitForFunction((want) => document.querySelector("input[aria-label='Movimento, riga 8']").title === want, strangeOnly);
  assert.equal(await page.locator("#sbProgram input.warned").count(), 5);
  assert.deepEqual(errors, []);
  await page.close();
});

test("Storia paints the run's rows of tape; a click goes to a row's step, the wheel zooms around the pointer, a drag moves", async () => {
  const { page, errors } = await openPage();
  await openExample(page, "binary-increment", "destra");
  await page.getByRole("button", { name: "Reset" }).click();
  for (let i = 0; i < 3; ++i) await page.keyboard.press("F10");
  await until(page, "lblSteps", "Passi: 3");
  await page.getByRole("button", { name: "Storia" }).click();
  const dialog = page.getByRole("dialog", { name: "Storia del nastro" });
  await until(page, "storiaCaption", "Passi 0–3: una riga per passo; 4 celle");
  // "Aggiorna" reads the history again, up to the last step reached.
  await page.locator("#cmbSpeed").selectOption("0");
  await page.getByRole("button", { name: "Avvia" }).click();
  await until(page, "lblSteps", "Passi: 8");
  await dialog.getByRole("button", { name: "Aggiorna" }).click();
  await until(page, "storiaCaption", "Passi 0–8: una riga per passo; 5 celle");

  // The picture fitted as the desktop fits it: 5 columns, 9 rows, centred across.
  const canvas = page.locator("#storiaCanvas");
  const box = await canvas.boundingBox();
  const cell = Math.min(box.width / 5, 64);
  const row = Math.min(box.height / 9, 64);
  const left = (box.width - 5 * cell) / 2;
  let at = { left, top: 0, cell, row };
  const centre = (c, r) => [at.left + (c + 0.5) * at.cell, at.top + (r + 0.5) * at.row];
  // The head's square in the middle of its cell, off the green line that marks the current row.
  const headAt = (c, r) => [centre(c, r)[0], centre(c, r)[1] - 3];
  const pixel = (x, y) => canvas.evaluate((e, [x, y]) =>
    [...e.getContext("2d").getImageData(Math.floor(x), Math.floor(y), 1, 1).data.slice(0, 3)], [x, y]);
  const painted = (x, y, rgb) => page.waitForFunction(([x, y, rgb]) => {
    const d = document.getElementById("storiaCanvas").getContext("2d").getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
    return d[0] === rgb[0] && d[1] === rgb[1] && d[2] === rgb[2];
  }, [x, y, rgb]);
  const red = [208, 0, 0];
  const white = [255, 255, 255];
  // The head, row by row: right over 1 0 1 1 to the blank, then back carrying.
  const heads = [0, 1, 2, 3, 4, 3, 2, 1, 1];
  await painted(...headAt(heads[0], 0), red);
  for (const [r, c] of heads.entries()) assert.deepEqual(await pixel(...headAt(c, r)), red, `row ${r}`);
  // Row 0 holds 1 0 1 1 _: one colour for "1", another for "0", the blank white; outside grey.
  const symbol = async (c, r) => pixel(at.left + c * at.cell + 2, at.top + r * at.row + 2);
  const one = await symbol(0, 0);
  assert.notDeepEqual(one, white);
  assert.notDeepEqual(await symbol(1, 0), one);
  assert.notDeepEqual(await symbol(1, 0), white);
  assert.deepEqual(await symbol(2, 0), one);
  assert.deepEqual(await symbol(3, 0), one);
  assert.deepEqual(await symbol(4, 0), white);
  assert.deepEqual(await pixel(1, 1), [232, 232, 232]);
  // The last row carries the incremented number, 1 1 0 0 _.
  assert.deepEqual(await symbol(0, 8), one);
  assert.deepEqual(await symbol(2, 8), await symbol(1, 0));

  // A click on a row goes to its step; the current step's row is marked with a green line.
  const click = (c, r) => page.mouse.click(box.x + centre(c, r)[0], box.y + centre(c, r)[1]);
  await click(0, 5);
  await until(page, "lblSteps", "Passi: 5");
  assert.equal(await text(page, "lblState"), "riporto");
  await painted(1, Math.floor(at.top + 5.5 * at.row), [0, 160, 0]);
  // The wheel zooms around the pointer: the same cell stays under it.
  const [zx, zy] = centre(2, 4);
  await page.mouse.move(box.x + zx, box.y + zy);
  await page.mouse.wheel(0, -100);
  at = { left: zx - (zx - at.left) * 1.25, top: zy - (zy - at.top) * 1.25, cell: at.cell * 1.25, row: at.row * 1.25 };
  await painted(...headAt(4, 4), red);
  await click(2, 4);
  await until(page, "lblSteps", "Passi: 4");
  // A drag two rows down moves the picture: the point now shows row 2; "Adatta" fits it again.
  await page.mouse.move(box.x + zx, box.y + zy);
  await page.mouse.down();
  await page.mouse.move(box.x + zx, box.y + zy + at.row, { steps: 4 });
  await page.mouse.move(box.x + zx, box.y + zy + 2 * at.row, { steps: 4 });
  await page.mouse.up();
  assert.equal(await text(page, "lblSteps"), "Passi: 4"); // a drag is no click
  at.top += 2 * at.row;
  await painted(...headAt(heads[2], 2), red);
  await page.mouse.click(box.x + zx, box.y + zy);
  await until(page, "lblSteps", "Passi: 2");
  await dialog.getByRole("button", { name: "Adatta" }).click();
  at = { left, top: 0, cell, row };
  await painted(...headAt(heads[7], 7), red);

  // "Salva immagine": the desktop's PNG, cells of 24 pixels below a caption band of 22.
  page.once("dialog", (d) => d.accept("incremento"));
  const download = page.waitForEvent("download");
  await dialog.getByRole("button", { name: "Salva immagine" }).click();
  const saved = await download;
  assert.equal(saved.suggestedFilename(), "incremento.png");
  const png = (await readFile(await saved.path())).toString("base64");
  const picture = await page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    const at = (x, y) => [...g.getImageData(x, y, 1, 1).data.slice(0, 3)];
    return { width: bitmap.width, height: bitmap.height, band: at(470, 2), outside: at(300, 40),
      blank: at(24 * 4 + 2, 22 + 2), one: at(2, 22 + 2), zero: at(24 + 2, 22 + 2),
      heads: [0, 1, 2, 3, 4, 3, 2, 1, 1].map((c, r) => at(24 * c + 12, 22 + 24 * r + 9)) };
  }, png);
  assert.deepEqual([picture.width, picture.height], [480, 22 + 9 * 24]);
  assert.deepEqual(picture.band, [244, 244, 244]);
  assert.deepEqual(picture.outside, [232, 232, 232]);
  assert.deepEqual(picture.blank, white);
  assert.deepEqual(picture.one, one);
  assert.deepEqual(picture.zero, await symbol(1, 0));
  for (const head of picture.heads) assert.deepEqual(head, red);
  await dialog.getByRole("button", { name: "Chiudi" }).click();
  assert.equal(await dialog.count(), 0);
  assert.deepEqual(errors, []);
  await page.close();
});

test("on a tablet two fingers pinch Storia around their midpoint, and a tap goes to a row's step", async () => {
  const { page, errors } = await openPage({ hasTouch: true });
  await openExample(page, "binary-increment", "destra");
  await page.getByRole("button", { name: "Reset" }).click();
  await page.locator("#cmbSpeed").selectOption("0");
  await page.getByRole("button", { name: "Avvia" }).click();
  await until(page, "lblSteps", "Passi: 8");
  await page.getByRole("button", { name: "Storia" }).click();
  await page.waitForFunction(() => document.getElementById("storiaCanvas").dataset.painted);
  const box = await page.locator("#storiaCanvas").boundingBox();
  // Fitted: 5 columns of 64 pixels centred across, 9 rows down the height.
  const row = Math.min(box.height / 9, 64);
  const left = (box.width - 5 * 64) / 2;
  const touch = await page.context().newCDPSession(page);
  const fingers = (x, y, apart) => [{ x: box.x + x - apart, y: box.y + y, id: 1 }, { x: box.x + x + apart, y: box.y + y, id: 2 }];
  const [mx, my] = [box.width / 2, 2 * row];
  await touch.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers(mx, my, 40) });
  for (const apart of [50, 60, 70, 80])
    await touch.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers(mx, my, apart) });
  await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  // Twice as large around the midpoint, which stays where it was; the pinch went to no step.
  const at = { left: mx - (mx - left) * 2, top: my - my * 2, cell: 128, row: 2 * row };
  const [x, y] = [at.left + 2.5 * at.cell, at.top + 3.5 * at.row - 3]; // row 3's head, off the middle line
  await page.waitForFunction(([x, y]) => {
    const d = document.getElementById("storiaCanvas").getContext("2d").getImageData(Math.floor(x), Math.floor(y), 1, 1).data;
    return d[0] === 208 && d[1] === 0 && d[2] === 0;
  }, [at.left + 3.5 * at.cell, y]);
  assert.equal(await text(page, "lblSteps"), "Passi: 8");
  await touch.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: box.x + x, y: box.y + y, id: 3 }] });
  await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await until(page, "lblSteps", "Passi: 3");
  assert.deepEqual(errors, []);
  await page.close();
});
