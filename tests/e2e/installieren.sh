#!/usr/bin/env bash
# cmake --install into a temporary prefix gives the program, a desktop entry that opens pictures
# dropped onto it together (%F) and the icon in every hicolor size; desktop-file-validate accepts it.
#   installieren.sh BAUVERZEICHNIS
set -euo pipefail
bau="${1:?Aufruf: installieren.sh BAUVERZEICHNIS}"
ziel="$(mktemp -d)"
trap 'rm -rf "$ziel"' EXIT
fehler=0
falsch() { echo "FEHLER: $*" >&2; fehler=1; }

cmake --install "$bau" --prefix "$ziel"

groessen=(16 32 48 64 128 256)
erwartet=(bin/klangmal share/applications/klangmal.desktop)
for n in "${groessen[@]}"; do erwartet+=("share/icons/hicolor/${n}x${n}/apps/klangmal.png"); done
ist="$(cd "$ziel" && find . -type f -printf '%P\n' | sort)"
soll="$(printf '%s\n' "${erwartet[@]}" | sort)"
[ "$ist" = "$soll" ] || falsch "installierte Dateien:"$'\n'"$ist"$'\n'"erwartet:"$'\n'"$soll"

# The program runs from its new place: every library it needs is found.
[ -x "$ziel/bin/klangmal" ] || falsch "bin/klangmal ist nicht ausführbar"
if fehlend="$(ldd "$ziel/bin/klangmal" | grep 'not found')"; then falsch "fehlende Bibliotheken: $fehlend"; fi

eintrag="$ziel/share/applications/klangmal.desktop"
desktop-file-validate "$eintrag" || falsch "desktop-file-validate lehnt den Eintrag ab"
feld() { sed -n "s/^$1=//p" "$eintrag"; }
# %F: all dropped pictures in one call, so they open together in one window.
[ "$(feld Exec)" = "klangmal %F" ] || falsch "Exec=$(feld Exec)"
[ "$(feld Type)" = "Application" ] || falsch "Type=$(feld Type)"
[ "$(feld Icon)" = "klangmal" ] || falsch "Icon=$(feld Icon)"
for typ in image/jpeg image/png image/gif image/webp image/tiff; do
  [[ ";$(feld MimeType)" == *";$typ;"* ]] || falsch "MimeType ohne $typ: $(feld MimeType)"
done

# Each icon is a PNG of the size its folder names (width and height from the IHDR chunk).
for n in "${groessen[@]}"; do
  symbol="$ziel/share/icons/hicolor/${n}x${n}/apps/klangmal.png"
  [ -f "$symbol" ] || continue
  kopf="$(od -An -tx1 -N24 "$symbol" | tr -d ' \n')"
  [ "${kopf:0:16}" = 89504e470d0a1a0a ] || falsch "$symbol ist kein PNG"
  [ "$((16#${kopf:32:8}))x$((16#${kopf:40:8}))" = "${n}x${n}" ] ||
    falsch "$symbol ist $((16#${kopf:32:8}))x$((16#${kopf:40:8})) groß"
done

[ "$fehler" = 0 ] && echo "Installation in $ziel: in Ordnung"
exit "$fehler"
