// Lays out the diagram's DOT text with Graphviz compiled to WebAssembly, away from the page's
// thread: a large program takes a while, and the page answers meanwhile.
declare function importScripts(...urls: string[]): void;
declare const Viz: { instance(): Promise<{ renderString(dot: string, o: object): string }> };

importScripts("viz-global.js");
const viz = Viz.instance();

self.onmessage = async (event: MessageEvent<{ version: number; dot: string }>) => {
  const { version, dot } = event.data;
  try {
    const svg = (await viz).renderString(dot, { format: "svg", engine: "dot" });
    (self as unknown as Worker).postMessage({ version, svg });
  } catch (e) {
    (self as unknown as Worker).postMessage({ version, error: String(e) });
  }
};
