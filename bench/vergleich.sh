#!/usr/bin/env bash
# Runs one benchmark of two builds by turns, so that a shared or warming machine weighs on both
# alike, and prints each run's figures and their medians.
#   bench/vergleich.sh BENCH ALTER_BAU NEUER_BAU [RUNDEN]
# e.g. bench/vergleich.sh speichern_bench /tmp/alt/build build 7. The figures are the lines of the
# benchmark that say "Speichern", "Verhältnis" or "Zuwachs"; the medians are of each run's first ratio
# ("Verhältnis N") and first growth ("Zuwachs …: N MB").
set -euo pipefail
bench="$1"
alt="$2"
neu="$3"
runden="${4:-5}"
for bau in "$alt" "$neu"; do
  [ -x "$bau/bench/$bench" ] || { echo "$bau/bench/$bench fehlt" >&2; exit 1; }
done
ausgabe="$(mktemp -d)"
trap 'rm -rf "$ausgabe"' EXIT
for runde in $(seq "$runden"); do
  for seite in alt neu; do
    bau="$alt"
    [ "$seite" = neu ] && bau="$neu"
    "$bau/bench/$bench" >"$ausgabe/$seite.$runde" 2>&1
    echo "Runde $runde, $seite: $(grep -E 'Verhältnis|Zuwachs|^Speichern' "$ausgabe/$seite.$runde" | tr -s ' ' | paste -sd'|')"
  done
done
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for seite in alt neu; do
  verhaeltnis="$(for d in "$ausgabe/$seite".*; do sed -n 's/.*Verhältnis \([0-9.]*\).*/\1/p' "$d" | head -1; done | median)"
  zuwachs="$(for d in "$ausgabe/$seite".*; do sed -n 's/^Zuwachs[^:]*: \([0-9.]*\) MB.*/\1/p' "$d" | head -1; done | median)"
  echo "Median $seite: Verhältnis $verhaeltnis, Zuwachs $zuwachs MB"
done
