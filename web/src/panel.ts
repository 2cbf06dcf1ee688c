// The page's windows of their own (the diagram, the results of "Verifica") move by their title
// bar, so each can be put where it covers nothing the user needs.
export function movable(panel: HTMLElement) {
  const header = panel.querySelector("header") as HTMLElement;
  header.addEventListener("pointerdown", (e) => {
    if ((e.target as HTMLElement).tagName === "BUTTON") return;
    const start = { x: e.clientX, y: e.clientY, left: panel.offsetLeft, top: panel.offsetTop };
    header.setPointerCapture(e.pointerId);
    const move = (m: PointerEvent) => {
      panel.style.left = `${start.left + m.clientX - start.x}px`;
      panel.style.top = `${Math.max(0, start.top + m.clientY - start.y)}px`;
      panel.style.right = "auto";
    };
    header.addEventListener("pointermove", move);
    header.addEventListener("pointerup", () => header.removeEventListener("pointermove", move), {
      once: true,
    });
  });
}
