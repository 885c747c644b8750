; The Windows installer of Zefra (make windows-installer): zefra.exe and zefra-cli.exe of the
; 32-bit build, which runs on every Windows, the Start menu entries, the .zsp file type and the
; uninstaller in the system's list of installed programs. /S installs and uninstalls without
; a question; /D=FOLDER (last on the command line) names the folder. Run again, it installs
; over the installed version in its folder.
; makensis is given VERSION, WINDOW_PROGRAM, CLI_PROGRAM, ICON and OUTFILE (Installer.cmake),
; and WIN64 for the installer of the 64-bit build: a 64-bit installer, in the 64-bit folders
; and registry view.

Unicode true
!ifdef WIN64
  Target amd64-unicode
!endif
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Zefra"
!define COMPANY "Korvo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zefra"
!define APP_KEY "Software\Korvo\Zefra"
!define FILE_TYPE "Zefra.Document"
; Told to the shell when a file type changes (SHCNE_ASSOCCHANGED).
!define SHCNE_ASSOCCHANGED 0x08000000

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
!ifdef WIN64
  InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
!else
  InstallDir "$PROGRAMFILES\${COMPANY}\${PRODUCT}"
!endif
; A second run finds the folder of the first.
InstallDirRegKey HKLM "${APP_KEY}" "InstallDir"
BrandingText "${COMPANY} ${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${COMPANY}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro RegistryView
  !ifdef WIN64
    SetRegView 64
  !endif
!macroend

Function .onInit
  !insertmacro RegistryView
FunctionEnd

Function un.onInit
  !insertmacro RegistryView
FunctionEnd

Section "Zefra"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=zefra.exe" "${WINDOW_PROGRAM}"
  File "/oname=zefra-cli.exe" "${CLI_PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\zefra.exe" "/m" \
                 "$INSTDIR\zefra.exe" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

  ; Settings files: opened by the builder in manual operation; their action Run Upgrade runs
  ; the upgrade they describe.
  WriteRegStr HKCR ".zsp" "" "${FILE_TYPE}"
  WriteRegStr HKCR "${FILE_TYPE}" "" "Zefra Document"
  WriteRegStr HKCR "${FILE_TYPE}\DefaultIcon" "" "$INSTDIR\zefra.exe,0"
  WriteRegStr HKCR "${FILE_TYPE}\shell" "" "open"
  WriteRegStr HKCR "${FILE_TYPE}\shell\open\command" "" '"$INSTDIR\zefra.exe" "%1" /m'
  WriteRegStr HKCR "${FILE_TYPE}\shell\upgrade" "" "Run Upgrade"
  WriteRegStr HKCR "${FILE_TYPE}\shell\upgrade\command" "" '"$INSTDIR\zefra.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  WriteRegStr HKLM "${APP_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zefra.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\zefra.exe"
  Delete "$INSTDIR\zefra-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The company's folder goes when nothing else is in it.
  ${GetParent} "$INSTDIR" $0
  ${GetFileName} $0 $1
  StrCmp $1 "${COMPANY}" 0 +2
    RMDir $0

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"

  ; The file type only while it is still ours.
  ReadRegStr $0 HKCR ".zsp" ""
  StrCmp $0 "${FILE_TYPE}" 0 +2
    DeleteRegKey HKCR ".zsp"
  DeleteRegKey HKCR "${FILE_TYPE}"
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Korvo"
SectionEnd
