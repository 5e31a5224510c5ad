# Shared by scripts/run and scripts/test. Installs what is missing and builds in build/.
set -euo pipefail
wurzel="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

als_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Every build made from this tree dates what it stamps (archives, resources, the setup program's
# files) to the commit, so that two builds of one commit give the same bytes.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH="$(git -C "$wurzel" log -1 --format=%ct 2>/dev/null || date +%s)"
fi
export SOURCE_DATE_EPOCH

# How many jobs a build runs at once: CMAKE_BUILD_PARALLEL_LEVEL, else the -j of MAKEFLAGS, else
# one per core.
kerne() {
  if [[ ${CMAKE_BUILD_PARALLEL_LEVEL:-} =~ ^[1-9][0-9]*$ ]]; then
    echo "$CMAKE_BUILD_PARALLEL_LEVEL"
  elif [[ " ${MAKEFLAGS:-} " =~ [[:space:]](-j|--jobs=?)[[:space:]]*([1-9][0-9]*)[[:space:]] ]]; then
    echo "${BASH_REMATCH[2]}"
  else
    nproc
  fi
}

# apt-get as root, waiting up to 15 minutes for an apt or dpkg that is running already: for dpkg's
# lock through apt's own option, for the package lists' lock of `apt-get update` (which that option
# does not cover) by trying again.
apt_ausfuehren() {
  local ende=$((SECONDS + 900)) fehler gemeldet=0 status
  fehler="$(mktemp)"
  while :; do
    status=0
    als_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 "$@" 2>"$fehler" || status=$?
    if [ "$status" -eq 0 ] || [ "$SECONDS" -ge "$ende" ] ||
       ! grep -qi 'could not get lock\|unable to lock\|sperre' "$fehler"; then
      break
    fi
    if [ "$gemeldet" = 0 ]; then
      echo "Ein anderes apt läuft gerade; warte darauf (höchstens 15 Minuten)" >&2
      gemeldet=1
    fi
    sleep 10
  done
  cat "$fehler" >&2
  rm -f "$fehler"
  return "$status"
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
  apt_ausfuehren update -qq
  apt_ausfuehren install -y -qq --no-install-recommends "${fehlend[@]}" >&2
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
  cmake --build "$bau" --parallel "$(kerne)" "$@"
}

# The program the build made, wherever the build put it (it writes the path into programm.pfad).
programm() {
  local pfad
  pfad="$(cat "$bau/programm.pfad")"
  [ -x "$pfad" ] || { echo "Das Programm fehlt: $pfad (nicht gebaut?)" >&2; return 1; }
  printf '%s\n' "$pfad"
}
