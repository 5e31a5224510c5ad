#!/usr/bin/env bash
# Signing with a throw-away certificate made here (self-signed by openssl, for code signing, with
# a password that has a space and a dollar sign): windows_setup signs the setup program, and the
# silent install under Wine puts klangmal.exe, ffmpeg.exe and the uninstaller in place, each with
# a signature osslsigncode verifies against that certificate. The unsigned setup of the build has
# none.
#   signatur.sh SETUP.exe WINE.SH
set -euo pipefail
unsigniert="${1:?Aufruf: signatur.sh SETUP.exe WINE.SH}"
wine="${2:?Aufruf: signatur.sh SETUP.exe WINE.SH}"
source "$(dirname "$0")/../../scripts/lib.sh"
source "$wurzel/scripts/windows-rezept/klangmal.sh"
arbeit="$(mktemp -d)"
export KLANGMAL_WINEPREFIX="$arbeit/wine"
trap 'WINEPREFIX="$KLANGMAL_WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$arbeit"' EXIT
fehler=0
pruefen() {
  if osslsigncode verify -CAfile "$arbeit/zertifikat.pem" -in "$1" >"$arbeit/pruefung.log" 2>&1 &&
     grep -q '^Signature verification: ok' "$arbeit/pruefung.log" &&
     grep -q 'Subject: /CN=Klangmal Testsignatur' "$arbeit/pruefung.log"; then
    echo "signiert und geprüft: $(basename "$1")"
  else
    cat "$arbeit/pruefung.log" >&2
    echo "FEHLER: keine gültige Signatur des Testzertifikats: $1" >&2
    fehler=1
  fi
}

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Klangmal Testsignatur" \
  -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
  -keyout "$arbeit/schluessel.pem" -out "$arbeit/zertifikat.pem" 2>/dev/null
export KLANGMAL_ZERTIFIKAT="$arbeit/zertifikat.p12" KLANGMAL_ZERTIFIKAT_KENNWORT='Weg werfen $1'
openssl pkcs12 -export -inkey "$arbeit/schluessel.pem" -in "$arbeit/zertifikat.pem" \
  -out "$KLANGMAL_ZERTIFIKAT" -passout env:KLANGMAL_ZERTIFIKAT_KENNWORT

if osslsigncode verify -in "$unsigniert" >/dev/null 2>&1; then
  echo "FEHLER: $unsigniert ist signiert, obwohl kein Zertifikat gegeben war" >&2
  fehler=1
fi

beginn=$SECONDS
windows_setup_ordner="$arbeit/setup"
setup="$(windows_setup "$arbeit" 2>"$arbeit/setup.log")" || { cat "$arbeit/setup.log" >&2; exit 1; }
echo "signiertes Einrichtungsprogramm: $((SECONDS - beginn)) s"
pruefen "$setup"

"$wine" "$setup" /S
WINEPREFIX="$KLANGMAL_WINEPREFIX" /usr/lib/wine/wineserver -w
ordner="$KLANGMAL_WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Programs/Klangmal"
for datei in klangmal.exe ffmpeg.exe Deinstallieren.exe; do
  pruefen "$ordner/$datei"
done
exit "$fehler"
