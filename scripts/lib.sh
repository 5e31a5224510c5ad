# Shared by scripts/run and scripts/test. Installs what is missing and builds in build/.
set -euo pipefail
wurzel="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

als_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the packages listed in the given files that are not installed yet. A line may name a
# command after the package: when that command exists already (Node.js from another source
# brings its own npm, which Debian's npm package conflicts with), the package is not needed.
pakete_installieren() {
  local fehlend=()
  local paket befehl
  while read -r paket befehl; do
    [ -z "$paket" ] && continue
    if [ -n "$befehl" ] && command -v "$befehl" >/dev/null 2>&1; then continue; fi
    dpkg-query -W -f='${Status}' "$paket" 2>/dev/null | grep -q 'install ok installed' || fehlend+=("$paket")
  done < <(grep -hv '^#' "$@")
  [ ${#fehlend[@]} -eq 0 ] && return 0
  echo "Installiere: ${fehlend[*]}" >&2
  als_root apt-get update -qq
  als_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${fehlend[@]}" >&2
}

# The build folder: build/, or KLANGMAL_BAU (the suite's test of scripts/run points it at the
# suite's own build).
bau="${KLANGMAL_BAU:-$wurzel/build}"

# Configures a new build folder once; later builds keep its settings (cmake --build configures
# again by itself when a CMakeLists.txt changed).
bauen() {
  if [ ! -f "$bau/CMakeCache.txt" ] || { [ ! -f "$bau/Makefile" ] && [ ! -f "$bau/build.ninja" ]; }; then
    cmake -S "$wurzel" -B "$bau" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$bau" --parallel "$(nproc)" "$@"
}

# The program the build made, wherever the build put it (it writes the path into programm.pfad).
programm() {
  local pfad
  pfad="$(cat "$bau/programm.pfad")"
  [ -x "$pfad" ] || { echo "Das Programm fehlt: $pfad (nicht gebaut?)" >&2; return 1; }
  printf '%s\n' "$pfad"
}
