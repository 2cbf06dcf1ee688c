// The WebAssembly build runs every example program exactly as the native nastro-run:
// same state, steps, outcome, head, tape and reason. Run with node; arguments: the built
// module (nastro_wasm_node.js), the native nastro-run, the examples folder.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import assert from "node:assert/strict";
import test from "node:test";

const [modulePath, nativeRun, examples] = process.argv.slice(2);
const require = createRequire(import.meta.url);
// The module is handed its bytes: this Emscripten would fetch() them, which node's fetch
// cannot do for a path.
const nastro = await require(path.resolve(modulePath))({
  wasmBinary: readFileSync(modulePath.replace(/\.js$/, ".wasm")),
});

// nastro-run's lines as fields: "stato: H" → { stato: "H" }.
function native(args) {
  let out;
  try {
    out = execFileSync(nativeRun, args, { encoding: "utf8" });
  } catch (e) {
    out = e.stdout; // a loop or the step limit exits non-zero and still prints
  }
  return Object.fromEntries(
    out.split("\n").filter(Boolean).map((line) => {
      const at = line.indexOf(": ");
      return [line.slice(0, at), line.slice(at + 2)];
    }),
  );
}

function reason(r) {
  if (r.end === "fermata")
    return `nessuna regola per lo stato ${r.haltState} e il simbolo ${r.haltSymbol || "_"}`;
  if (r.end === "ciclo") return `dal passo ${r.mu} ripete un ciclo di ${r.lambda} passi`;
  return undefined;
}

const programs = readdirSync(examples).filter((f) => f.endsWith(".mdt"));
const tapes = ["", ...readdirSync(examples).filter((f) => f.endsWith(".dat"))];

test("every example program on every example tape, as native", () => {
  let runs = 0;
  for (const program of programs) {
    for (const tape of tapes) {
      const p = path.join(examples, program);
      const t = tape ? path.join(examples, tape) : "";
      const want = native(tape ? ["--max-steps", "100000000", p, t] : [p]);
      const got = nastro.runFiles(p, t, 100000000, true);
      const where = `${program} ${tape || "(nastro vuoto)"}`;
      assert.equal(got.error, undefined, where);
      assert.equal(got.state, want.stato, where);
      assert.equal(String(got.steps), want.passi, where);
      assert.equal(got.end, want.esito, where);
      assert.equal(String(got.head), want.testina, where);
      assert.equal(got.tape, want.nastro, where);
      assert.equal(reason(got), want.motivo, where);
      ++runs;
    }
  }
  assert.ok(runs >= 20);
});

test("a file that does not load gives the desktop's message", () => {
  const got = nastro.runFiles(path.join(examples, "non-esiste.mdt"), "", 1000, true);
  assert.match(got.error, /^Impossibile leggere il file ".*non-esiste\.mdt"/);
});
