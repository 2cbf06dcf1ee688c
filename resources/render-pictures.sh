#!/bin/sh
# Renders the SVG sources to the PNGs that the build embeds. The PNGs are kept in the repository,
# so the build itself needs no renderer; run this after editing an SVG (needs rsvg-convert from
# librsvg2-bin, and the DejaVu fonts for the splash texts).
set -eu
cd "$(dirname "$0")"
rsvg-convert --width 32 --height 32 --format png nastro-icon.svg --output nastro-icon.png
rsvg-convert --width 640 --height 480 --format png nastro-splash.svg --output nastro-splash.png
