# Klangmal for Windows: the cached pieces, the cross build in build-windows/ and the setup program.
# Sourced by scripts/windows and scripts/test, after scripts/lib.sh.

source "$wurzel/scripts/windows-rezept/stuecke.sh"
source "$wurzel/scripts/windows-rezept/qt.sh"
source "$wurzel/scripts/windows-rezept/portaudio.sh"
source "$wurzel/scripts/windows-rezept/ffmpeg.sh"
source "$wurzel/scripts/windows-rezept/vips.sh"

windows_bau="$wurzel/build-windows"

# The cached pieces, each with its recipe in $rezept/<piece>.sh.
windows_stuecke=(vips portaudio ffmpeg qt)

# Every piece, each built once; afterwards the stueck_* variables name their prefixes.
windows_werkzeug() {
  pakete_installieren "$wurzel/scripts/pakete/laufzeit.txt" "$wurzel/scripts/pakete/windows.txt"
  quellen_einrichten
  local name
  for name in "${windows_stuecke[@]}"; do
    stueck "$name" "$rezept/$name.sh"
  done
}

# Whether every piece lies in the cache for the recipe as it is now, so that the Windows build
# needs no piece built first. Installs and builds nothing: without the cross compiler or Debian's
# source packages, no key can match.
windows_zwischenspeicher_fertig() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || return 1
  local name
  for name in "${windows_stuecke[@]}"; do
    [ -f "$(stueck_ordner "$name" "$rezept/$name.sh" 2>/dev/null)/fertig" ] || return 1
  done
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

# Installs the build into a folder of its own and packs exactly that folder with NSIS into
# Klangmal-Setup-<version>.exe in the project folder; prints the setup program's path.
windows_setup() {
  local stufe="$windows_bau/setup/ordner" version version4 ausgabe
  rm -rf "$stufe"
  cmake --install "$windows_bau" --prefix "$stufe" >/dev/null
  x86_64-w64-mingw32-strip --strip-unneeded "$stufe"/*.dll "$stufe"/klangmal.exe "$stufe"/plugins/*/*.dll
  version="$(windows_version)"
  version4="$(echo "$version.0.0.0" | cut -d. -f1-4)"
  ausgabe="$wurzel/Klangmal-Setup-$version.exe"

  # One File line per file, one Delete line per file and one RMDir per folder, deepest first.
  local datei ordner
  (
    cd "$stufe"
    find . -type d | sort | while read -r ordner; do
      ordner="${ordner#.}"
      echo "SetOutPath \"\$INSTDIR${ordner//\//\\}\""
      find ".$ordner" -maxdepth 1 -type f | sort | while read -r datei; do
        echo "File \"$stufe/${datei#./}\""
      done
    done
  ) >"$windows_bau/setup/dateien.nsh"
  (
    cd "$stufe"
    find . -type f | sort | while read -r datei; do
      datei="${datei#.}"
      echo "Delete \"\$INSTDIR${datei//\//\\}\""
    done
    find . -mindepth 1 -type d | sort -r | while read -r ordner; do
      ordner="${ordner#.}"
      echo "RMDir \"\$INSTDIR${ordner//\//\\}\""
    done
  ) >"$windows_bau/setup/entfernen.nsh"

  makensis -V2 -INPUTCHARSET UTF8 \
    -DVERSION="$version" -DVERSION4="$version4" \
    -DSYMBOL="$windows_bau/src/start/klangmal.ico" \
    -DDATEIEN="$windows_bau/setup/dateien.nsh" -DENTFERNEN="$windows_bau/setup/entfernen.nsh" \
    -DGROESSE_KB="$(du -sk "$stufe" | cut -f1)" \
    -DAUSGABE="$ausgabe" "$wurzel/paket/windows/klangmal.nsi" >&2
  echo "$ausgabe"
}
