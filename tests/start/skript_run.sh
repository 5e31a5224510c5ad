#!/usr/bin/env bash
# scripts/run --version against the suite's build (KLANGMAL_BAU): it must end well and its last
# line must be the version the program reports.
#   skript_run.sh SCRIPTS/RUN "Klangmal VERSION"
set -uo pipefail
ausgabe="$("$1" --version 2>&1)"
status=$?
letzte="$(tail -n 1 <<<"$ausgabe")"
if [ "$status" -ne 0 ] || [ "$letzte" != "$2" ]; then
  printf '%s\n' "$ausgabe"
  echo "scripts/run --version: Status $status, letzte Zeile „$letzte“ statt „$2“" >&2
  exit 1
fi
