# Klangmal for Windows: the cached pieces, the cross build in build-windows/ and the setup program.
# Sourced by scripts/windows and scripts/test, after scripts/lib.sh.

source "$wurzel/scripts/windows-rezept/stuecke.sh"
source "$wurzel/scripts/windows-rezept/qt.sh"
source "$wurzel/scripts/windows-rezept/portaudio.sh"
source "$wurzel/scripts/windows-rezept/ffmpeg.sh"
source "$wurzel/scripts/windows-rezept/vips.sh"

windows_bau="$wurzel/build-windows"
# Where windows_setup lays out the installed folder and its lists for NSIS (a test sets its own).
windows_setup_ordner=""

# The cached pieces, each with its recipe in $rezept/<piece>.sh.
windows_stuecke=(vips portaudio ffmpeg qt)

# What the pieces need from Debian: the cross compiler, Wine, NSIS and the source packages.
windows_pakete() {
  pakete_installieren "$wurzel/scripts/pakete/laufzeit.txt" "$wurzel/scripts/pakete/windows.txt"
  quellen_einrichten
}

# Every piece, each built once; afterwards the stueck_* variables name their prefixes. Needs
# windows_pakete first (scripts/test installs those packages with its own).
windows_stuecke_bauen() {
  local name
  for name in "${windows_stuecke[@]}"; do
    stueck "$name" "$rezept/$name.sh"
  done
}

windows_werkzeug() {
  windows_pakete
  windows_stuecke_bauen
}

# Cross-builds Klangmal in build-windows/; with "tests" also its tests for Wine. Further
# arguments go to cmake --build.
windows_bauen() {
  local tests=OFF
  if [ "${1:-}" = tests ]; then tests=ON; shift; fi
  cmake -S "$wurzel" -B "$windows_bau" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$wurzel/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DKLANGMAL_WINDOWS_WURZELN="$stueck_qt;$stueck_vips;$stueck_portaudio" \
    -DCMAKE_PREFIX_PATH="$stueck_qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_BINDIR=. \
    -DKLANGMAL_FFMPEG_EXE="$stueck_ffmpeg/bin/ffmpeg.exe" \
    -DKLANGMAL_FFMPEG_LIZENZEN="$stueck_ffmpeg/share/lizenzen" \
    -DBUILD_TESTING="$tests" >/dev/null
  nice -n 10 cmake --build "$windows_bau" --parallel "$(kerne)" "$@"
}

# The project's version, as CMake knows it.
windows_version() {
  sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_bau/CMakeCache.txt"
}

# Signs a program of the setup in place when a certificate is given (scripts/windows-rezept/signieren).
windows_signieren() {
  [ -z "${KLANGMAL_ZERTIFIKAT:-}" ] || "$rezept/signieren" "$@"
}

# windows_setup [FOLDER]: installs the build into a folder of its own and packs exactly that folder
# with NSIS into FOLDER/Klangmal-Setup-<version>.exe (the project folder unless given); prints the
# setup program's path. With KLANGMAL_ZERTIFIKAT, klangmal.exe, ffmpeg.exe, the uninstaller and
# the setup program are signed; without, one line says that they are not.
#
# The same build gives the same bytes: every file is dated to the commit (NSIS keeps each file's
# time), the lists are in one order whatever the locale, the size counts bytes rather than the
# file system's blocks, and nothing in the script asks for the time.
windows_setup() {
  local ziel="${1:-$wurzel}" setup="${windows_setup_ordner:-$windows_bau/setup}"
  local stufe="$setup/ordner" version version4 ausgabe
  rm -rf "$stufe"
  cmake --install "$windows_bau" --prefix "$stufe" >/dev/null
  # strip stamps each PE file with SOURCE_DATE_EPOCH, the commit's time.
  x86_64-w64-mingw32-strip --strip-unneeded "$stufe"/*.dll "$stufe"/klangmal.exe "$stufe"/plugins/*/*.dll
  version="$(windows_version)"
  version4="$(echo "$version.0.0.0" | cut -d. -f1-4)"
  ausgabe="$ziel/Klangmal-Setup-$version.exe"
  if [ -z "${KLANGMAL_ZERTIFIKAT:-}" ]; then
    echo "Nicht signiert: KLANGMAL_ZERTIFIKAT nennt kein Zertifikat (siehe README, „Windows“)" >&2
  fi
  windows_signieren "$stufe/klangmal.exe"
  windows_signieren "$stufe/ffmpeg.exe"
  find "$stufe" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

  # One File line per file, one Delete line per file and one RMDir per folder, deepest first.
  local datei ordner
  (
    cd "$stufe"
    find . -type d | LC_ALL=C sort | while read -r ordner; do
      ordner="${ordner#.}"
      echo "SetOutPath \"\$INSTDIR${ordner//\//\\}\""
      find ".$ordner" -maxdepth 1 -type f | LC_ALL=C sort | while read -r datei; do
        echo "File \"$stufe/${datei#./}\""
      done
    done
  ) >"$setup/dateien.nsh"
  (
    cd "$stufe"
    find . -type f | LC_ALL=C sort | while read -r datei; do
      datei="${datei#.}"
      echo "Delete \"\$INSTDIR${datei//\//\\}\""
    done
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while read -r ordner; do
      ordner="${ordner#.}"
      echo "RMDir \"\$INSTDIR${ordner//\//\\}\""
    done
  ) >"$setup/entfernen.nsh"

  local signieren=()
  [ -z "${KLANGMAL_ZERTIFIKAT:-}" ] || signieren=(-DSIGNIEREN="$rezept/signieren")
  makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DVERSION4="$version4" \
    -DSYMBOL="$windows_bau/src/start/klangmal.ico" \
    -DDATEIEN="$setup/dateien.nsh" -DENTFERNEN="$setup/entfernen.nsh" \
    -DGROESSE_KB="$(find "$stufe" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%d", (s + 1023) / 1024 }')" \
    "${signieren[@]}" -DAUSGABE="$ausgabe" "$wurzel/paket/windows/klangmal.nsi" >&2
  windows_signieren "$ausgabe"
  echo "$ausgabe"
}
