#!/usr/bin/env bash
# cmake --install into a temporary prefix gives the program, a desktop entry that opens pictures
# dropped onto it together (%F), the icon in every hicolor size, AppStream data, the manual page
# and the copyright; desktop-file-validate, appstreamcli and man accept them.
#   installieren.sh BAUVERZEICHNIS VERSION
set -euo pipefail
bau="${1:?Aufruf: installieren.sh BAUVERZEICHNIS VERSION}"
version="${2:?Aufruf: installieren.sh BAUVERZEICHNIS VERSION}"
ziel="$(mktemp -d)"
trap 'rm -rf "$ziel"' EXIT
fehler=0
falsch() { echo "FEHLER: $*" >&2; fehler=1; }

cmake --install "$bau" --prefix "$ziel"

groessen=(16 32 48 64 128 256)
erwartet=(bin/klangmal share/applications/klangmal.desktop share/metainfo/de.klangmal.Klangmal.metainfo.xml
          share/man/man1/klangmal.1.gz share/doc/klangmal/copyright share/doc/klangmal/changelog.gz)
for n in "${groessen[@]}"; do erwartet+=("share/icons/hicolor/${n}x${n}/apps/klangmal.png"); done
ist="$(cd "$ziel" && find . -type f -printf '%P\n' | sort)"
soll="$(printf '%s\n' "${erwartet[@]}" | sort)"
[ "$ist" = "$soll" ] || falsch "installierte Dateien:"$'\n'"$ist"$'\n'"erwartet:"$'\n'"$soll"

# The program runs from its new place: every library it needs is found.
[ -x "$ziel/bin/klangmal" ] || falsch "bin/klangmal ist nicht ausführbar"
if fehlend="$(ldd "$ziel/bin/klangmal" | grep 'not found')"; then falsch "fehlende Bibliotheken: $fehlend"; fi
[ "$("$ziel/bin/klangmal" --version)" = "Klangmal $version" ] || falsch "--version: $("$ziel/bin/klangmal" --version)"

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

# AppStream: valid (pedantic notes aside), German texts, the desktop entry as launchable, this version.
meta="$ziel/share/metainfo/de.klangmal.Klangmal.metainfo.xml"
appstreamcli validate --no-net "$meta" || falsch "appstreamcli validate lehnt die Metadaten ab"
grep -q '<launchable type="desktop-id">klangmal.desktop</launchable>' "$meta" || falsch "Metadaten ohne klangmal.desktop"
grep -q '<summary>Gesprochene Rückmeldungen zu Bildern</summary>' "$meta" || falsch "Metadaten ohne deutsche Zusammenfassung"
grep -q "<release version=\"$version\"" "$meta" || falsch "Metadaten ohne Version $version"

# The manual page renders without a warning of man or groff and has its German sections.
seite="$ziel/share/man/man1/klangmal.1.gz"
[ "$(od -An -tx1 -N2 "$seite" | tr -d ' ')" = 1f8b ] || falsch "$seite ist nicht mit gzip gepackt"
warnungen="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$seite" 2>&1 >/dev/null)" || falsch "man scheitert"
[ -z "$warnungen" ] || falsch "man warnt: $warnungen"
text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$seite" 2>/dev/null)"
for abschnitt in NAME ÜBERSICHT BESCHREIBUNG OPTIONEN TASTEN DATEIEN EXIT-STATUS; do
  grep -q "^$abschnitt\$" <<<"$text" || falsch "Handbuchseite ohne Abschnitt $abschnitt"
done
grep -q "Klangmal $version" <<<"$text" || falsch "Handbuchseite ohne Version $version"

grep -q '^License: ' "$ziel/share/doc/klangmal/copyright" || falsch "copyright ohne Lizenz"

[ "$fehler" = 0 ] && echo "Installation in $ziel: in Ordnung"
exit "$fehler"
