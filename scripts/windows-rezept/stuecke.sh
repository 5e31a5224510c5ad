# The cached pieces of the Windows build. Each piece is built once into
# ${XDG_CACHE_HOME:-~/.cache}/klangmal-windows/<piece>-<key>, where the key is a hash of its recipe
# (its file here, the toolchain file, the cross compiler, the Debian source version it builds):
# a changed recipe builds that piece again and leaves the others. A piece's folder holds its
# install prefix, its build log and its build time. A failed or interrupted build keeps its work
# folder, and the next run goes on from there.
# Sourced by scripts/windows.

zwischenspeicher="${XDG_CACHE_HOME:-$HOME/.cache}/klangmal-windows"
rezept="$wurzel/scripts/windows-rezept"
# The time every piece is built at, as tools that stamp their output read it (SOURCE_DATE_EPOCH:
# rcc in Qt's resources, strip in ffmpeg.exe): fixed, so that a piece's bytes follow from its key
# alone and not from the commit it was built at. 1980-01-01, the earliest a ZIP file time holds.
stueck_datum=315532800

# Source packages come from Debian's own archive: a deb-src source mirroring the binary one.
quellen_einrichten() {
  # Not a pipe into grep -q: under pipefail, apt-cache's SIGPIPE would count as no source.
  grep -q '^Package:' <<<"$(apt-cache showsrc qt6-base 2>/dev/null)" && return 0
  local liste=/etc/apt/sources.list.d/klangmal-quellen.sources
  echo "Trage Debians Quellpakete (deb-src, dieselben Spiegel wie die Binärpakete) in $liste ein" >&2
  {
    for datei in /etc/apt/sources.list.d/*.sources; do
      grep -q 'deb.debian.org\|snapshot.debian.org\|debian-security' "$datei" 2>/dev/null || continue
      sed 's/^Types: deb$/Types: deb-src/' "$datei"
      echo
    done
    if [ -f /etc/apt/sources.list ]; then
      # One-line sources become one stanza each.
      sed -n 's/^deb \(\[\([^]]*\)\] \)\?\([^ ]*\) \([^ ]*\) \(.*\)$/Types: deb-src\nURIs: \3\nSuites: \4\nComponents: \5\n/p' \
        /etc/apt/sources.list | sed 's/^\(Components: .*\)$/\1\n/'
    fi
  } | als_root tee "$liste" >/dev/null
  apt_ausfuehren update -qq
}

# The version apt would fetch for a source package.
quellversion() {
  apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -V | tail -1
}

# Fetches and unpacks a Debian source package (with Debian's patches) into the current folder and
# prints the folder it made. A source unpacked whole by an earlier, interrupted run is taken again.
quelle_holen() {
  local paket=$1 version ordner
  version="$(quellversion "$paket")"
  if [ ! -f "$paket.entpackt" ]; then
    rm -rf "$paket"[-_]*
    apt-get source -qq "$paket=$version" >&2
    ordner="$(find "$PWD" -maxdepth 1 -type d -name "${paket}-*" | head -1)"
    [ -n "$ordner" ] || { echo "Quellpaket $paket nicht entpackt" >&2; return 1; }
    echo "$ordner" >"$paket.entpackt"
  fi
  cat "$paket.entpackt"
}

# The cache folder of piece NAME for the recipe as it is now: its key is a hash of the files
# named (beyond the toolchain file), the cross compiler's version, the source version NAME_version
# gives and the pieces' date.
stueck_ordner() {
  local name=$1; shift
  local schluessel
  schluessel="$( {
      cat "$@" "$wurzel/cmake/mingw-w64.cmake"
      x86_64-w64-mingw32-g++-posix --version | head -1
      "${name}_version"
      echo "SOURCE_DATE_EPOCH=$stueck_datum"
    } | sha256sum | cut -c1-16)"
  echo "$zwischenspeicher/$name-$schluessel"
}

# stueck NAME FILE… : makes sure piece NAME is built and sets stueck_<NAME> to its prefix. The
# build itself is the function NAME_bauen, called with the prefix, in the work folder, on one or
# all cores at the lowest priority.
stueck() {
  local name=$1; shift
  local ordner
  ordner="$(stueck_ordner "$name" "$@")"
  printf -v "stueck_$name" '%s' "$ordner/prefix"
  [ -f "$ordner/fertig" ] && return 0
  mkdir -p "$ordner/arbeit"
  echo "Baue $name für Windows, einmalig (Protokoll: $ordner/bau.log)" >&2
  local TIMEFORMAT='wand %R s, cpu %U s + %S s (system)'
  # The time goes to its own file: `time` reports on stderr after the build's own output. The
  # build's status is taken apart from any condition: within one, bash would ignore `set -e`.
  local status=0
  set +e
  { time { (cd "$ordner/arbeit" && set -euo pipefail && export LC_ALL=C SOURCE_DATE_EPOCH="$stueck_datum" && "${name}_bauen" "$ordner/prefix") \
      >"$ordner/bau.log" 2>&1; }; } 2>"$ordner/dauer"
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    tail -n 30 "$ordner/bau.log" >&2
    echo "Der Bau von $name ist gescheitert; das Protokoll: $ordner/bau.log" >&2
    return 1
  fi
  echo "$name: $(cat "$ordner/dauer")" >&2
  rm -rf "$ordner/arbeit"
  touch "$ordner/fertig"
}
