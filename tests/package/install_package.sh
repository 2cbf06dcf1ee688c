#!/usr/bin/env bash
# Builds the Debian package from a build folder, installs it with dpkg into a scratch root
# (its own dpkg database: the machine's is never touched, root or not), then runs the
# installed nastro-run on the installed busy beaver and checks the desktop entry.
# Usage: install_package.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1
build=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb="$work/out/nastro_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work/out")"

depends=$(dpkg-deb -f "$deb" Depends)
# Graphviz's libgvc6 brings the layout and cairo plugins, and its own install script
# registers them (libgvc6-config-update), so the package needs no script of its own.
for lib in libgtk2.0-0 libc6 libstdc++6 libgvc6 libcgraph6; do
  [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

# A scratch root with an empty dpkg database; the dependencies are checked above, not here.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --admindir="$root/var/lib/dpkg" --force-not-root --force-depends \
  --force-script-chrootless --log=/dev/null -i "$deb" >"$work/dpkg.log" 2>&1 ||
  { cat "$work/dpkg.log" >&2; fail "dpkg -i failed"; }

for file in usr/bin/nastro usr/bin/nastro-run usr/share/applications/nastro.desktop \
  usr/share/icons/hicolor/32x32/apps/nastro.png usr/share/icons/hicolor/scalable/apps/nastro.svg \
  usr/share/nastro/help/index.html usr/share/nastro/help/finestra-diagramma.png \
  usr/share/nastro/help/finestra-storia.png \
  usr/share/nastro/examples/busy-beaver-3.mdt usr/libexec/nastro/nastro-run-pictures; do
  [ -e "$root/$file" ] || fail "the package does not install /$file"
done

out=$("$root/usr/bin/nastro-run" "$root/usr/share/nastro/examples/busy-beaver-3.mdt")
[[ "$out" == *"stato: H"* && "$out" == *"passi: 14"* && "$out" == *"esito: fermata"* ]] ||
  fail "the installed nastro-run printed: $out"
[ "$("$root/usr/bin/nastro-run" --version)" = "nastro-run $version" ] || fail "nastro-run --version"
# The installed program finds Graphviz's plugins: the dot layout and the PNG writer.
"$root/usr/bin/nastro-run" --diagram "$work/diagramma.png" \
  "$root/usr/share/nastro/examples/busy-beaver-3.mdt" || fail "nastro-run --diagram failed"
[ "$(head -c 8 "$work/diagramma.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the installed nastro-run wrote no PNG"
[ "$("$root/usr/bin/nastro" --version)" = "nastro $version" ] || fail "nastro --version"

desktop-file-validate "$root/usr/share/applications/nastro.desktop" ||
  fail "the desktop entry does not validate"
echo "ok: $(basename "$deb") installs and runs"
