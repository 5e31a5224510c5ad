#!/usr/bin/env bash
# The Debian package as scripts/paket builds it (cpack over the build tree), the same bytes when
# made twice: its name and fields, every file it installs with owner and mode, dependencies
# computed from the binary plus ffmpeg and satisfiable by apt, a stripped program that reports the
# package's version, and lintian's verdict.
#   paket.sh BAUVERZEICHNIS VERSION
set -euo pipefail
bau="${1:?Aufruf: paket.sh BAUVERZEICHNIS VERSION}"
version="${2:?Aufruf: paket.sh BAUVERZEICHNIS VERSION}"
arbeit="$(mktemp -d)"
trap 'rm -rf "$arbeit"' EXIT
fehler=0
falsch() { echo "FEHLER: $*" >&2; fehler=1; }

# Made by scripts/paket from this build, twice: the two packages are the same bytes.
paket() {
  KLANGMAL_BAU="$bau" "$(dirname "$0")/../../scripts/paket" 2>"$arbeit/paket.log" ||
    { cat "$arbeit/paket.log" >&2; exit 1; }
}
erstes="$(paket)"
[ -f "$erstes" ] || { echo "FEHLER: scripts/paket nannte $erstes" >&2; exit 1; }
deb="$arbeit/$(basename "$erstes")"
mv "$erstes" "$deb"
sleep 1.1 # a time stamp of the moment would differ
zweites="$(paket)"
if cmp -s "$deb" "$zweites"; then
  echo "zweimal gebaut, gleich: $(basename "$deb"), $(stat -c %s "$deb") Bytes"
else
  falsch "scripts/paket machte beim zweiten Mal ein anderes Paket ($(stat -c %s "$deb") gegen $(stat -c %s "$zweites") Bytes)"
fi
rm -f "$zweites"
[ "$(basename "$deb")" = "klangmal_${version}_$(dpkg --print-architecture).deb" ] || falsch "Paketname $(basename "$deb")"

feld() { dpkg-deb --field "$deb" "$1"; }
[ "$(feld Package)" = klangmal ] || falsch "Package: $(feld Package)"
[ "$(feld Version)" = "$version" ] || falsch "Version: $(feld Version)"
[ "$(feld Architecture)" = "$(dpkg --print-architecture)" ] || falsch "Architecture: $(feld Architecture)"
[ "$(feld Section)" = graphics ] || falsch "Section: $(feld Section)"
[[ "$(feld Maintainer)" == *"<"*"@"*">" ]] || falsch "Maintainer: $(feld Maintainer)"

# Dependencies: from the binary (with the versions its symbols need), plus what it runs or loads.
abh="$(feld Depends)"
echo "Depends: $abh"
for paket in ffmpeg qt6-qpa-plugins qt6-translations-l10n libqt6widgets6 libqt6gui6 libqt6core6 libvips42 libportaudio2 libc6 libstdc++6; do
  [[ ", $abh," == *", $paket"[\ ,]* ]] || falsch "Depends ohne $paket"
done
grep -Eq 'libqt6widgets6 \(>= [0-9]' <<<"$abh" || falsch "Depends ohne Mindestversion für libqt6widgets6"
if grep -Eq -- '-dev\b' <<<"$abh"; then falsch "Depends nennt Entwicklungspakete"; fi
[[ "$(feld Recommends)" == *libasound2-plugins* ]] || falsch "Recommends: $(feld Recommends)"
# apt can satisfy every dependency on this system (nothing is installed: a simulation).
apt-get install --simulate --no-install-recommends "$deb" >"$arbeit/apt.log" 2>&1 ||
  { cat "$arbeit/apt.log" >&2; falsch "apt kann die Abhängigkeiten nicht erfüllen"; }

# Exactly these files, owned by root, the program executable and nothing else.
erwartet=(usr/bin/klangmal
          usr/share/applications/klangmal.desktop
          usr/share/metainfo/de.klangmal.Klangmal.metainfo.xml
          usr/share/man/man1/klangmal.1.gz
          usr/share/doc/klangmal/copyright
          usr/share/doc/klangmal/changelog.gz)
for n in 16 32 48 64 128 256; do erwartet+=("usr/share/icons/hicolor/${n}x${n}/apps/klangmal.png"); done
inhalt="$(dpkg-deb --contents "$deb")"
ist="$(awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' <<<"$inhalt" | sort)"
soll="$(printf '%s\n' "${erwartet[@]}" | sort)"
[ "$ist" = "$soll" ] || falsch "Dateien im Paket:"$'\n'"$ist"$'\n'"erwartet:"$'\n'"$soll"
while read -r rechte besitzer _ _ _ pfad _; do
  [ "$besitzer" = root/root ] || falsch "$pfad gehört $besitzer"
  case "$rechte:$pfad" in
    d*) [ "$rechte" = drwxr-xr-x ] || falsch "$pfad hat $rechte" ;;
    *:./usr/bin/klangmal) [ "$rechte" = -rwxr-xr-x ] || falsch "$pfad hat $rechte" ;;
    *) [ "$rechte" = -rw-r--r-- ] || falsch "$pfad hat $rechte" ;;
  esac
done <<<"$inhalt"

# The unpacked program: stripped, and it reports the package's version.
dpkg-deb --extract "$deb" "$arbeit/wurzel"
programm="$arbeit/wurzel/usr/bin/klangmal"
if readelf -S "$programm" | grep -q '\.debug_info'; then falsch "usr/bin/klangmal ist nicht gestrippt"; fi
[ "$("$programm" --version)" = "Klangmal $version" ] || falsch "--version: $("$programm" --version)"

# lintian: no error, and no warning beyond those the package carries overrides for.
lintian --no-cfg --display-level '>=warning' --fail-on error,warning "$deb" >"$arbeit/lintian.log" 2>&1 ||
  falsch "lintian:"$'\n'"$(cat "$arbeit/lintian.log")"
cat "$arbeit/lintian.log"

[ "$fehler" = 0 ] && echo "Paket $(basename "$deb"): in Ordnung"
exit "$fehler"
