#!/usr/bin/env bash
# Tries to break the real program as a hurried or unlucky user would and prints what survived:
# a burst of quick comment presses, then SIGKILL in the middle of a save. Needs the services of
# scripts/dienste.sh (sound server with the null sink, X display) and a build in build/.
#   bench/gegenprobe.sh [PRESSES [SECONDS FROM s TO THE KILL]]
set -euo pipefail
wurzel="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
programm="$(source "$wurzel/scripts/lib.sh" && programm)"
source "$wurzel/scripts/dienste.sh"
audio_starten
xvfb_starten
anzahl="${1:-120}"
bis_kill="${2:-0.01}"

ordner="$(mktemp -d)"
trap 'xdotool keyup Control_L >/dev/null 2>&1 || true; kill -9 "${pid:-0}" 2>/dev/null || true; rm -rf "$ordner"' EXIT
cd "$ordner"
export XDG_DATA_HOME="$ordner/daten" QT_QPA_PLATFORM=xcb
# Noise does not compress: a photo of some 30 MB makes the save long enough to be killed in.
ffmpeg -hide_banner -loglevel error -f lavfi -i "nullsrc=s=4000x3000,geq=random(1)*255:random(2)*255:random(3)*255" \
  -frames:v 1 foto.png

fenster_von() { # the large window of a process: the working window
  local f
  for _ in $(seq 200); do
    for f in $(xdotool search --all --onlyvisible --pid "$1" --name '^Klangmal$' 2>/dev/null); do
      if [ "$(xdotool getwindowgeometry --shell "$f" | sed -n 's/^WIDTH=//p')" -ge 1000 ]; then echo "$f"; return 0; fi
    done
    sleep 0.1
  done
  return 1
}
seite_abwarten() { # waits until feedback.html is a whole page
  for _ in $(seq 600); do tail -c 8 feedback.html 2>/dev/null | grep -q '</html>' && return 0; sleep 0.1; done
  return 1
}

"$programm" foto.png 2>stderr.txt & pid=$!
fenster="$(fenster_von "$pid")"
eval "$(xdotool getwindowgeometry --shell "$fenster")"
xdotool windowfocus --sync "$fenster"
sleep 1.5

# The burst: left Ctrl tapped over a grid of spots far enough apart, 0.15 s held, 0.05 s between.
start=$EPOCHREALTIME
for ((i = 0; i < anzahl; i++)); do
  xdotool mousemove $((X + 60 + (i % 12) * 90)) $((Y + 60 + (i / 12 % 10) * 66)) keydown Control_L sleep 0.15 keyup Control_L sleep 0.05
done
dauer=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')
xdotool mousemove $((X + 20)) $((Y + 20)) key s
seite_abwarten || { echo "Keine Seite nach dem Ansturm"; cat stderr.txt; exit 1; }
punkte=$(grep -c '<audio id=' feedback.html || true)
leer=$(grep -c 'src="data:audio/mp3;base64,"' feedback.html || true)
printf 'Ansturm: %d Drücke in %.1f s, in der Seite %d Punkte mit Aufnahme, %d ohne Daten, Seite %d KB\n' \
  "$anzahl" "$dauer" "$punkte" "$leer" $(( $(stat -c %s feedback.html) / 1024 ))
cp feedback.html vorher.html

# SIGKILL during a save: three long points more, s, and the kill right after.
for i in 0 1 2; do
  xdotool mousemove $((X + 200 + i * 300)) $((Y + 700)) keydown Control_L sleep 4 keyup Control_L
done
sleep 0.5
xdotool key s
sleep "$bis_kill"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
if cmp -s feedback.html vorher.html; then ganz="die alte Seite unverändert"
elif tail -c 8 feedback.html | grep -q '</html>'; then ganz="die neue Seite ganz"
else ganz="eine beschädigte Seite"; fi
reste=$(find . -maxdepth 1 -name 'feedback.html?*' | wc -l)
journale=$(find daten -name '*.journal' 2>/dev/null | wc -l)
echo "SIGKILL $bis_kill s nach s: $ganz, $reste übrig gebliebene Zwischendateien, $journale Wiederherstellungsdatei(en)"
