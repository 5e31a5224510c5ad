#!/bin/bash
# Renders the built-in pictures and the desktop icons from their SVG sources.
# The build takes the committed PNGs; run this only after changing an SVG, then commit the PNGs.
# Needs (Debian): librsvg2-bin, fonts-dejavu-core, fonts-dejavu-extra (DejaVu Sans Condensed).
set -euo pipefail
hier="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

command -v rsvg-convert >/dev/null || { echo "rsvg-convert fehlt (Paket librsvg2-bin)" >&2; exit 1; }
for schrift in "DejaVu Sans" "DejaVu Sans Condensed"; do
  fc-list ":family=$schrift" family | grep -q . \
    || { echo "Schrift \"$schrift\" fehlt (Pakete fonts-dejavu-core, fonts-dejavu-extra)" >&2; exit 1; }
done

arbeit="$(mktemp -d)"
trap 'rm -rf "$arbeit"' EXIT

# Renders $1 (SVG) at $2 x $3 pixels to $4; the target is replaced only by a complete file.
rendern() {
  local quelle="$1" breit="$2" hoch="$3" ziel="$4"
  rsvg-convert --width "$breit" --height "$hoch" --format png "$quelle" -o "$arbeit/neu.png"
  mkdir -p "$(dirname "$ziel")"
  mv "$arbeit/neu.png" "$ziel"
}

rendern "$hier/mikro.svg" 128 128 "$hier/mikro.png"
rendern "$hier/anleitung.svg" 639 479 "$hier/anleitung.png"
# For screens of ratio 1.5 and 2: the sizes the program asks for (639 × 1.5 rounded up).
rendern "$hier/anleitung.svg" 959 719 "$hier/anleitung@1.5x.png"
rendern "$hier/anleitung.svg" 1278 958 "$hier/anleitung@2x.png"
for groesse in 16 32 48 64 128 256; do
  rendern "$hier/mikro.svg" "$groesse" "$groesse" \
    "$hier/icons/hicolor/${groesse}x${groesse}/apps/klangmal.png"
done
