// Builds the page into dist/: the two bundles, the static files, the WebAssembly module
// (built before by emcmake into ../build-web), the help page and the examples; then the
// service worker's list of what to keep for working offline.
import * as esbuild from "esbuild";
import { cpSync, mkdirSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.join(here, "..");
const dist = path.join(here, "dist");
const wasm = process.env.NASTRO_WASM_DIR ?? path.join(root, "build-web/web/wasm");

rmSync(dist, { recursive: true, force: true });
mkdirSync(dist, { recursive: true });
await esbuild.build({
  entryPoints: {
    main: path.join(here, "src/main.ts"),
    worker: path.join(here, "src/worker.ts"),
    "diagram-worker": path.join(here, "src/diagram-worker.ts"),
  },
  bundle: true,
  minify: true,
  format: "iife",
  target: "es2020",
  outdir: dist,
  logLevel: "warning",
});
cpSync(path.join(here, "static"), dist, { recursive: true });
for (const f of ["nastro_wasm_web.js", "nastro_wasm_web.wasm"]) cpSync(path.join(wasm, f), path.join(dist, f));
// Graphviz for the diagram, as its package ships it for a classic worker.
cpSync(path.join(here, "node_modules/@viz-js/viz/dist/viz-global.js"), path.join(dist, "viz-global.js"));
cpSync(path.join(root, "resources/help"), path.join(dist, "aiuto"), { recursive: true });
cpSync(path.join(root, "examples"), path.join(dist, "esempi"), { recursive: true });
// The list the page offers: every program, with the tape of its name (or its "-si" tape).
const names = readdirSync(path.join(root, "examples"));
const list = names
  .filter((n) => n.endsWith(".mdt"))
  .sort()
  .map((program) => {
    const base = program.slice(0, -4);
    const tape = [`${base}.dat`, `${base}-yes.dat`].find((t) => names.includes(t));
    return tape ? { program, tape } : { program };
  });
writeFileSync(path.join(dist, "esempi/elenco.json"), JSON.stringify(list));
cpSync(path.join(root, "resources/nastro-icon.png"), path.join(dist, "nastro-icon.png"));

function files(dir, prefix = "") {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? files(full, `${prefix}${name}/`) : [`${prefix}${name}`];
  });
}
const keep = files(dist).filter((f) => f !== "service-worker.js");
const version = Date.now().toString(36);
writeFileSync(
  path.join(dist, "service-worker.js"),
  `// Keeps every file of the page, so that it opens and works offline after the first visit.
const cacheName = "nastro-${version}";
const files = ${JSON.stringify(["./", ...keep])};
self.addEventListener("install", (e) => e.waitUntil(caches.open(cacheName).then((c) => c.addAll(files))));
self.addEventListener("activate", (e) => e.waitUntil(caches.keys().then((keys) =>
  Promise.all(keys.filter((k) => k !== cacheName).map((k) => caches.delete(k))))));
self.addEventListener("fetch", (e) => e.respondWith(caches.match(e.request).then((r) => r || fetch(e.request))));
`,
);
console.log(`pagina pronta in ${dist}`);
