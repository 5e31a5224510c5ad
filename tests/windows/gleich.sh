#!/usr/bin/env bash
# Two builds of one commit make the same setup program, byte for byte: Klangmal is built a second
# time from the same sources, into a folder of its own (another path: no build path may reach the
# program) with the same cached pieces, packed by the same windows_setup, and compared with the
# setup program scripts/test made from build-windows/. When they differ, the files that differ.
#   gleich.sh SETUP.exe
set -euo pipefail
setup="${1:?Aufruf: gleich.sh SETUP.exe}"
source "$(dirname "$0")/../../scripts/lib.sh"
source "$wurzel/scripts/windows-rezept/klangmal.sh"
[ -f "$setup" ] || { echo "$setup fehlt (scripts/test oder scripts/windows macht es)" >&2; exit 1; }
erster="$windows_bau"
windows_werkzeug
arbeit="$(mktemp -d)"
trap 'rm -rf "$arbeit"' EXIT

beginn=$SECONDS
windows_bau="$arbeit/bau"
windows_bauen --target klangmal >"$arbeit/bau.log" 2>&1 || { cat "$arbeit/bau.log" >&2; exit 1; }
echo "zweiter Bau von klangmal.exe: $((SECONDS - beginn)) s"
beginn=$SECONDS
zweites="$(windows_setup "$arbeit" 2>"$arbeit/setup.log")" || { cat "$arbeit/setup.log" >&2; exit 1; }
echo "zweites Einrichtungsprogramm: $((SECONDS - beginn)) s"
# Unsigned, and saying so in one line.
if [ -z "${KLANGMAL_ZERTIFIKAT:-}" ]; then
  [ "$(grep -c 'Nicht signiert' "$arbeit/setup.log")" = 1 ] ||
    { cat "$arbeit/setup.log" >&2; echo "FEHLER: keine Zeile, dass nicht signiert wurde" >&2; exit 1; }
fi

if cmp -s "$setup" "$zweites"; then
  echo "gleich: $(basename "$setup"), $(stat -c %s "$setup") Bytes, sha256 $(sha256sum "$setup" | cut -c1-16)"
  exit 0
fi
echo "FEHLER: $(basename "$setup") ist beim zweiten Bau anders ($(stat -c %s "$setup") gegen $(stat -c %s "$zweites") Bytes)" >&2
(cd "$erster/setup/ordner" && find . -type f | LC_ALL=C sort) >"$arbeit/erste.txt"
(cd "$windows_bau/setup/ordner" && find . -type f | LC_ALL=C sort) >"$arbeit/zweite.txt"
diff "$arbeit/erste.txt" "$arbeit/zweite.txt" >&2 || true
while read -r datei; do
  cmp -s "$erster/setup/ordner/$datei" "$windows_bau/setup/ordner/$datei" || echo "anders: $datei" >&2
done <"$arbeit/erste.txt"
exit 1
