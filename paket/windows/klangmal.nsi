; The setup program of Klangmal for Windows, made on Linux by scripts/windows with makensis:
;   makensis -DVERSION=1.0 -DVERSION4=1.0.0.0 -DSYMBOL=klangmal.ico -DDATEIEN=dateien.nsh
;            -DENTFERNEN=entfernen.nsh -DAUSGABE=Klangmal-Setup-1.0.exe klangmal.nsi
; DATEIEN puts every file of the installed folder in place, ENTFERNEN removes exactly those: the
; uninstaller takes away what this program installed and nothing the user put beside it. With
; -DSIGNIEREN=COMMAND the uninstaller is signed by COMMAND FILE as it is made.
;
; It installs for the current user (no administrator needed, into %LOCALAPPDATA%\Programs) or,
; chosen on its first page or with /AllUsers, for all users (into C:\Program Files). /S installs
; without a question, for the current user unless /AllUsers is given.

; Klangmal runs on 64-bit Windows alone, and so does its setup program (also under a Wine
; without 32-bit support).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Klangmal"
!define KLANGMAL_KEY "Software\Klangmal"
!define DEINSTALLIEREN "Deinstallieren.exe"
; The uninstaller's name up to version 1.0, which an update may meet.
!define DEINSTALLIEREN_ALT "Klangmal deinstallieren.exe"
; Explorer hears of changed file types with this.
!define SHCNE_ASSOCCHANGED 0x08000000
!define SHCNF_IDLIST 0

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Klangmal"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${KLANGMAL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "Installationsart"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${KLANGMAL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "Ordner"
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

Name "Klangmal"
OutFile "${AUSGABE}"
!ifdef SIGNIEREN
  !uninstfinalize '"${SIGNIEREN}" "%1"'
!endif
BrandingText "Klangmal ${VERSION}"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1031 "ProductName" "Klangmal"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "Einrichtung von Klangmal ${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "Die Klangmal-Entwickler"
VIAddVersionKey /LANG=1031 "LegalCopyright" "© 2026 Die Klangmal-Entwickler"

!define MUI_ICON "${SYMBOL}"
!define MUI_UNICON "${SYMBOL}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
; The labels stay short enough to be read whole in the list at 150 %; what the desktop shortcut
; does is said above it.
!define MUI_COMPONENTSPAGE_TEXT_TOP "Wählen Sie, was eingerichtet wird. Bilder, die Sie auf die Verknüpfung auf dem Desktop ziehen, öffnen sich zusammen in Klangmal."
!define MUI_FINISHPAGE_RUN "$INSTDIR\klangmal.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Klangmal jetzt starten (zeigt die Anleitung)"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; The file types „Öffnen mit“ offers Klangmal for: pictures libvips reads, and saved pages.
!macro dateitypen befehl
  !insertmacro ${befehl} ".jpg" "Klangmal.Bild"
  !insertmacro ${befehl} ".jpeg" "Klangmal.Bild"
  !insertmacro ${befehl} ".jpe" "Klangmal.Bild"
  !insertmacro ${befehl} ".jfif" "Klangmal.Bild"
  !insertmacro ${befehl} ".png" "Klangmal.Bild"
  !insertmacro ${befehl} ".gif" "Klangmal.Bild"
  !insertmacro ${befehl} ".webp" "Klangmal.Bild"
  !insertmacro ${befehl} ".tif" "Klangmal.Bild"
  !insertmacro ${befehl} ".tiff" "Klangmal.Bild"
  !insertmacro ${befehl} ".avif" "Klangmal.Bild"
  !insertmacro ${befehl} ".html" "Klangmal.Seite"
  !insertmacro ${befehl} ".htm" "Klangmal.Seite"
!macroend

!macro typEintragen endung progid
  WriteRegStr SHCTX "Software\Classes\Applications\klangmal.exe\SupportedTypes" "${endung}" ""
  WriteRegStr SHCTX "Software\Classes\${endung}\OpenWithProgids" "${progid}" ""
!macroend

!macro typAustragen endung progid
  DeleteRegValue SHCTX "Software\Classes\${endung}\OpenWithProgids" "${progid}"
  DeleteRegKey /ifempty SHCTX "Software\Classes\${endung}\OpenWithProgids"
  DeleteRegKey /ifempty SHCTX "Software\Classes\${endung}"
!macroend

!macro progidEintragen progid name
  WriteRegStr SHCTX "Software\Classes\${progid}" "" "${name}"
  WriteRegStr SHCTX "Software\Classes\${progid}\DefaultIcon" "" '"$INSTDIR\klangmal.exe",0'
  WriteRegStr SHCTX "Software\Classes\${progid}\shell\open" "FriendlyAppName" "Klangmal"
  WriteRegStr SHCTX "Software\Classes\${progid}\shell\open" "MultiSelectModel" "Player"
  WriteRegStr SHCTX "Software\Classes\${progid}\shell\open\command" "" '"$INSTDIR\klangmal.exe" "%1"'
!macroend

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Klangmal" programm
  SectionIn RO
  ; An earlier installation goes first, with its own uninstaller: files it had and this version
  ; has not would otherwise stay behind.
  ReadRegStr $0 SHCTX "${KLANGMAL_KEY}" "Ordner"
  ${If} $0 != ""
    ${If} ${FileExists} "$0\${DEINSTALLIEREN}"
      StrCpy $1 "${DEINSTALLIEREN}"
    ${ElseIf} ${FileExists} "$0\${DEINSTALLIEREN_ALT}"
      StrCpy $1 "${DEINSTALLIEREN_ALT}"
    ${Else}
      StrCpy $1 ""
    ${EndIf}
    ${If} $1 != ""
      DetailPrint "Entferne die frühere Installation in $0"
      ExecWait '"$0\$1" /S _?=$0'
      Delete "$0\$1"
      RMDir "$0"
    ${EndIf}
  ${EndIf}

  !include "${DATEIEN}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\${DEINSTALLIEREN}"

  CreateShortCut "$SMPROGRAMS\Klangmal.lnk" "$INSTDIR\klangmal.exe" "" "$INSTDIR\klangmal.exe" 0 \
    SW_SHOWNORMAL "" "Gesprochene Rückmeldungen zu Bildern"

  ; „Öffnen mit“: the program with its file types, and in each type's short list.
  WriteRegStr SHCTX "Software\Classes\Applications\klangmal.exe" "FriendlyAppName" "Klangmal"
  WriteRegStr SHCTX "Software\Classes\Applications\klangmal.exe\DefaultIcon" "" '"$INSTDIR\klangmal.exe",0'
  WriteRegStr SHCTX "Software\Classes\Applications\klangmal.exe\shell\open" "MultiSelectModel" "Player"
  WriteRegStr SHCTX "Software\Classes\Applications\klangmal.exe\shell\open\command" "" '"$INSTDIR\klangmal.exe" "%1"'
  !insertmacro progidEintragen "Klangmal.Bild" "Bild"
  !insertmacro progidEintragen "Klangmal.Seite" "Klangmal-Seite"
  !insertmacro dateitypen typEintragen
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'

  WriteRegStr SHCTX "${KLANGMAL_KEY}" "Ordner" "$INSTDIR"
  WriteRegStr SHCTX "${KLANGMAL_KEY}" "Installationsart" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "Klangmal"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "Die Klangmal-Entwickler"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\klangmal.exe",0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${DEINSTALLIEREN}" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${DEINSTALLIEREN}" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${GROESSE_KB}
SectionEnd

Section "Verknüpfung auf dem Desktop" desktop
  CreateShortCut "$DESKTOP\Klangmal.lnk" "$INSTDIR\klangmal.exe" "" "$INSTDIR\klangmal.exe" 0
SectionEnd

Section "Uninstall"
  !include "${ENTFERNEN}"
  Delete "$INSTDIR\${DEINSTALLIEREN}"
  RMDir "$INSTDIR"
  ; The folder of per-user programs, which the install may have made, goes too when it is empty.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    RMDir "$LOCALAPPDATA\Programs"
  ${EndIf}

  Delete "$SMPROGRAMS\Klangmal.lnk"
  Delete "$DESKTOP\Klangmal.lnk"

  ; The program's folders in the user's data (its cache, its recovery journals), each when it is
  ; empty, and then the data folder itself when nothing is left in it: a recording kept for
  ; recovery stays, and its folders with it.
  SetShellVarContext current
  RMDir "$LOCALAPPDATA\klangmal\cache"
  RMDir "$LOCALAPPDATA\klangmal\wiederherstellung"
  RMDir "$LOCALAPPDATA\klangmal"
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext all
  ${EndIf}

  !insertmacro dateitypen typAustragen
  DeleteRegKey SHCTX "Software\Classes\Applications\klangmal.exe"
  DeleteRegKey SHCTX "Software\Classes\Klangmal.Bild"
  DeleteRegKey SHCTX "Software\Classes\Klangmal.Seite"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i ${SHCNF_IDLIST}, p 0, p 0)'

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${KLANGMAL_KEY}"
  ; Keys the install may have made as the parents of its own, when nothing else is in them.
  DeleteRegKey /ifempty SHCTX "Software\Classes\Applications"
  DeleteRegKey /ifempty SHCTX "Software\Microsoft\Windows\CurrentVersion\Uninstall"
SectionEnd
