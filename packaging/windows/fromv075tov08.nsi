; The Windows installer: a per-user install of the terminal tools, the window program and their
; documents into %LOCALAPPDATA%\Programs\fromv075tov08, with no administrator rights asked for.
; It adds the folder to the user's PATH, an entry to Apps & features, the window's Start-menu
; entry and the .scd file type (for this user only); its uninstaller takes away exactly that and
; nothing else. Japanese and English, chosen by the user's display language; /S runs
; it without a window (and so does uninstall.exe /S).
;
; Built by scripts/package-windows, which stages the files and defines:
;   VERSION     the project's version (CMakeLists.txt), e.g. 1.1.0
;   STAGE       the folder holding the files to install (the zip's folder)
;   OUTFILE     the installer to write
;   PAYLOAD_KB  the size of the staged files in KiB, for Apps & features
; Tested by tests/windows_package_test.sh (silent install and uninstall under Wine).

!ifndef VERSION | STAGE | OUTFILE | PAYLOAD_KB
  !error "scripts/package-windows defines VERSION, STAGE, OUTFILE and PAYLOAD_KB"
!endif

Unicode true
; The programs are 64-bit, and a 64-bit installer writes the 64-bit registry view.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define PRODUCT fromv075tov08
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define PUBLISHER "fromv075tov08 developers"
!define WINDOW_EXE "fromv075tov08.exe"
; The window's Start-menu entry: one name in every language, so that an uninstaller run in
; another display language than the installer still finds it.
!define SHORTCUT "ソルベナデータファイル変換.lnk"
; The .scd file type, under HKCU\Software\Classes (this user's part of HKEY_CLASSES_ROOT).
!define CLASSES "Software\Classes"
!define PROGID "${PRODUCT}.scd"
; SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, NULL, NULL): Explorer rereads file types.
!define ASSOC_CHANGED "shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; A new version goes where the old one is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "MIT (Expat) license"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\$(ReadmeFile)"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a display language that is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Japanese"

LangString ReadmeFile ${LANG_ENGLISH} "README-en.txt"
LangString ReadmeFile ${LANG_JAPANESE} "README-ja.txt"
LangString PathAdded ${LANG_ENGLISH} "Added to your PATH: $INSTDIR"
LangString PathAdded ${LANG_JAPANESE} "PATH に追加しました: $INSTDIR"
LangString PathPresent ${LANG_ENGLISH} "Already on your PATH: $INSTDIR"
LangString PathPresent ${LANG_JAPANESE} "すでに PATH にあります: $INSTDIR"
LangString PathNotAdded ${LANG_ENGLISH} "Your PATH could not be changed safely (it is too long for the installer, or not a text value), so it was left as it was. To run the programs by name, add this folder to PATH yourself:$\r$\n$INSTDIR"
LangString PathNotAdded ${LANG_JAPANESE} "PATH を安全に変更できなかったので（インストーラーには長すぎるか、文字列の値ではありません）、元のままにしました。プログラムを名前だけで起動するには、このフォルダーを自分で PATH に加えてください:$\r$\n$INSTDIR"
LangString PathRemoved ${LANG_ENGLISH} "Removed from your PATH: $INSTDIR"
LangString PathRemoved ${LANG_JAPANESE} "PATH から取り除きました: $INSTDIR"
LangString PathNotRemoved ${LANG_ENGLISH} "Your PATH could not be changed safely (it is too long for the uninstaller, or not a text value), so it was left as it was. Remove this folder from PATH yourself:$\r$\n$INSTDIR"
LangString PathNotRemoved ${LANG_JAPANESE} "PATH を安全に変更できなかったので（アンインストーラーには長すぎるか、文字列の値ではありません）、元のままにしました。このフォルダーを自分で PATH から取り除いてください:$\r$\n$INSTDIR"
LangString ScdDescription ${LANG_ENGLISH} "Schedule data file (version 0.75)"
LangString ScdDescription ${LANG_JAPANESE} "予定表データファイル（バージョン 0.75）"
LangString ScdLeftAlone ${LANG_ENGLISH} ".scd files stay with the program that opens them now."
LangString ScdLeftAlone ${LANG_JAPANESE} ".scd ファイルは今までどおりのプログラムで開きます。"
LangString NotOurFolder ${LANG_ENGLISH} "This uninstaller belongs to $0, not to $INSTDIR. Nothing was removed."
LangString NotOurFolder ${LANG_JAPANESE} "このアンインストーラーは $0 のものです（$INSTDIR ではありません）。何も削除しませんでした。"
LangString KeptFolder ${LANG_ENGLISH} "Kept $INSTDIR: it holds files the installer did not put there."
LangString KeptFolder ${LANG_JAPANESE} "$INSTDIR は残しました。インストーラーが置いたのではないファイルがあります。"

; ---- What is installed -------------------------------------------------------------------------
; One list for both directions: the installer puts each file, the uninstaller removes each by
; name (and uninstall.exe), then the folder only when nothing else is left in it.
!macro InstalledFiles Action
  !insertmacro ${Action} "scdconv.exe"
  !insertmacro ${Action} "sjgrep.exe"
  !insertmacro ${Action} "sjre.exe"
  !insertmacro ${Action} "${WINDOW_EXE}"
  !insertmacro ${Action} "fromv075tov08.HLP"
  !insertmacro ${Action} "README-en.txt"
  !insertmacro ${Action} "README-ja.txt"
  !insertmacro ${Action} "LICENSE.txt"
!macroend
!macro PutFile Name
  File "${STAGE}/${Name}"
!macroend
!macro RemoveFile Name
  Delete "$INSTDIR\${Name}"
!macroend

; ---- The user's PATH (HKCU\Environment) ---------------------------------------------------------
; NSIS strings hold at most NSIS_MAX_STRLEN characters: a longer PATH would come back cut short
; (or empty), and writing that back would lose the user's entries. So the value's size and type
; are asked first, through the system, and a PATH the installer cannot hold whole, or a value
; that is not REG_SZ / REG_EXPAND_SZ, is left alone with a message. The value keeps its type.
; Adding appends ";folder" (after a PATH that ends in ";": "folder;"; with no PATH: "folder"),
; and removing takes away exactly that entry with one separator, so the rest of PATH stays byte
; for byte.

Var PathText      ; the value's text, when it could be read whole
Var PathType      ; 1 REG_SZ, 2 REG_EXPAND_SZ
Var PathState     ; "absent", "ok" or "unsafe"

; Reads HKCU\Environment\Path into $PathText, $PathType, $PathState.
!macro ReadUserPath Prefix
Function ${Prefix}ReadUserPath
  Push $0
  Push $1
  Push $2
  StrCpy $PathText ""
  StrCpy $PathType 0
  ; RegGetValueW(HKEY_CURRENT_USER, "Environment", "Path", RRF_RT_ANY | RRF_NOEXPAND,
  ;              &type, NULL, &bytes); HKEY_CURRENT_USER sign-extended as the system has it.
  System::Call 'advapi32::RegGetValueW(p -2147483647, w "Environment", w "Path", i 0x1000ffff, *i 0 r1, p 0, *i 0 r2) i .r0'
  ${If} $0 = 2  ; ERROR_FILE_NOT_FOUND
    StrCpy $PathState "absent"
  ${ElseIf} $0 <> 0
    StrCpy $PathState "unsafe"
  ${ElseIf} $1 <> 1
  ${AndIf} $1 <> 2
    StrCpy $PathState "unsafe"
  ${Else}
    ; bytes / 2 characters, the terminating NUL included: it must fit with room to spare.
    IntOp $2 $2 / 2
    ${If} $2 >= ${NSIS_MAX_STRLEN}
      StrCpy $PathState "unsafe"
    ${Else}
      ClearErrors
      ReadRegStr $PathText HKCU "Environment" "Path"
      ${If} ${Errors}
        StrCpy $PathState "unsafe"
      ${Else}
        StrCpy $PathType $1
        StrCpy $PathState "ok"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro ReadUserPath ""
!insertmacro ReadUserPath "un."

; Writes $PathText back with its type and tells running programs (Explorer) that the
; environment changed, so that consoles opened from now on see it.
!macro WriteUserPath Prefix
Function ${Prefix}WriteUserPath
  ${If} $PathType = 1
    WriteRegStr HKCU "Environment" "Path" $PathText
  ${Else}
    WriteRegExpandStr HKCU "Environment" "Path" $PathText
  ${EndIf}
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd
!macroend
!insertmacro WriteUserPath ""
!insertmacro WriteUserPath "un."

; Finds $INSTDIR (or $INSTDIR\) among the entries of $PathText, ignoring case as Windows does.
; Out: $R0 = its first character's index, or -1; $R1 = its length.
!macro FindInstDirEntry Prefix
Function ${Prefix}FindInstDirEntry
  Push $0
  Push $1
  Push $2
  Push $3
  StrCpy $R0 -1
  StrCpy $R1 0
  StrLen $0 $PathText
  StrCpy $1 0  ; where the current entry starts
  StrCpy $2 0  ; the index looked at
  ${Do}
    StrCpy $3 $PathText 1 $2
    ${If} $2 >= $0
    ${OrIf} $3 == ";"
      IntOp $R1 $2 - $1
      StrCpy $3 $PathText $R1 $1
      ${If} $3 == "$INSTDIR"
      ${OrIf} $3 == "$INSTDIR\"
        StrCpy $R0 $1
        ${Break}
      ${EndIf}
      ${If} $2 >= $0
        ${Break}
      ${EndIf}
      IntOp $1 $2 + 1
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  Pop $3
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro FindInstDirEntry ""
!insertmacro FindInstDirEntry "un."

Function AddToUserPath
  Call ReadUserPath
  ${If} $PathState == "absent"
    StrCpy $PathText "$INSTDIR"
    StrCpy $PathType 2
    Call WriteUserPath
    ; Remembered so that the uninstaller removes the value again rather than leave it empty.
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "PathValueCreated" 1
    DetailPrint "$(PathAdded)"
    Return
  ${EndIf}
  ${If} $PathState == "ok"
    Call FindInstDirEntry
    ${If} $R0 >= 0
      DetailPrint "$(PathPresent)"
      Return
    ${EndIf}
    StrLen $0 $PathText
    StrLen $1 "$INSTDIR"
    IntOp $0 $0 + $1
    IntOp $0 $0 + 2
    ${If} $0 < ${NSIS_MAX_STRLEN}
      StrCpy $2 $PathText 1 -1
      ${If} $PathText == ""
        StrCpy $PathText "$INSTDIR"
      ${ElseIf} $2 == ";"
        ; Windows gives a new user "...\WindowsApps;": no empty entry, which some programs
        ; (Wine's cmd among them) take for the end of PATH. Removing ";folder" gives this back.
        StrCpy $PathText "$PathText$INSTDIR;"
      ${Else}
        StrCpy $PathText "$PathText;$INSTDIR"
      ${EndIf}
      Call WriteUserPath
      DetailPrint "$(PathAdded)"
      Return
    ${EndIf}
  ${EndIf}
  DetailPrint "$(PathNotAdded)"
  MessageBox MB_OK|MB_ICONINFORMATION "$(PathNotAdded)" /SD IDOK
FunctionEnd

Function un.RemoveFromUserPath
  Call un.ReadUserPath
  ${If} $PathState == "absent"
    Return
  ${EndIf}
  ${If} $PathState != "ok"
    DetailPrint "$(PathNotRemoved)"
    MessageBox MB_OK|MB_ICONINFORMATION "$(PathNotRemoved)" /SD IDOK
    Return
  ${EndIf}
  Call un.FindInstDirEntry
  ${If} $R0 < 0
    Return
  ${EndIf}
  StrLen $0 $PathText
  ${If} $R1 = $0
    StrCpy $PathText ""  ; the only entry
  ${ElseIf} $R0 = 0
    IntOp $1 $R1 + 1     ; the first entry and the ';' after it
    StrCpy $PathText $PathText "" $1
  ${Else}
    IntOp $1 $R0 - 1     ; the ';' before the entry, and the entry
    IntOp $2 $R0 + $R1
    StrCpy $3 $PathText $1
    StrCpy $4 $PathText "" $2
    StrCpy $PathText "$3$4"
  ${EndIf}
  ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "PathValueCreated"
  ${If} $PathText == ""
  ${AndIf} $1 = 1
    DeleteRegValue HKCU "Environment" "Path"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  ${Else}
    Call un.WriteUserPath
  ${EndIf}
  DetailPrint "$(PathRemoved)"
FunctionEnd

; ---- Install -----------------------------------------------------------------------------------
Section "Install"
  SetOutPath "$INSTDIR"
  !insertmacro InstalledFiles PutFile
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; Apps & features. The size: the files and the uninstaller, in KiB.
  FileOpen $0 "$INSTDIR\uninstall.exe" r
  FileSeek $0 0 END $1
  FileClose $0
  IntOp $1 $1 / 1024
  IntOp $1 $1 + ${PAYLOAD_KB}
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  Call AddToUserPath

  ; ---- The window program: its Start-menu entry and the .scd file type ----
  ; Removed again in the same place of the Uninstall section below.
  SetShellVarContext current
  CreateShortcut "$SMPROGRAMS\${SHORTCUT}" "$INSTDIR\${WINDOW_EXE}" "" "$INSTDIR\${WINDOW_EXE}" 0
  ; Our ProgID is always written: it is ours alone.
  WriteRegStr HKCU "${CLASSES}\${PROGID}" "" "$(ScdDescription)"
  WriteRegStr HKCU "${CLASSES}\${PROGID}\DefaultIcon" "" '"$INSTDIR\${WINDOW_EXE}",0'
  WriteRegStr HKCU "${CLASSES}\${PROGID}\shell\open\command" "" '"$INSTDIR\${WINDOW_EXE}" "%1"'
  ; .scd itself is pointed at it only when the user has no program for .scd yet (no default
  ; value) or it names our ProgID already: a program the user chose for .scd keeps the type.
  ; (Nothing is added to a .scd key of another program's, not even OpenWithProgids.)
  ReadRegStr $0 HKCU "${CLASSES}\.scd" ""
  ${If} $0 == ""
  ${OrIf} $0 == "${PROGID}"
    WriteRegStr HKCU "${CLASSES}\.scd" "" "${PROGID}"
  ${Else}
    DetailPrint "$(ScdLeftAlone)"
  ${EndIf}
  System::Call '${ASSOC_CHANGED}'
  ; ---- end of the window program's place ----
SectionEnd

; ---- Uninstall ---------------------------------------------------------------------------------
Function un.onInit
  ; An uninstaller copied elsewhere would take $INSTDIR for its own folder: it removes nothing
  ; there unless that is where the product is registered as installed.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != "$INSTDIR"
    MessageBox MB_OK|MB_ICONSTOP "$(NotOurFolder)" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
FunctionEnd

Section "Uninstall"
  !insertmacro InstalledFiles RemoveFile
  Delete "$INSTDIR\uninstall.exe"

  ; ---- The window program: its Start-menu entry and the .scd file type ----
  SetShellVarContext current
  Delete "$SMPROGRAMS\${SHORTCUT}"
  DeleteRegKey HKCU "${CLASSES}\${PROGID}"
  ; .scd's default only while it still names our ProgID (another program may have taken the
  ; type since); its key only when that leaves it with no value and no subkey at all.
  ReadRegStr $0 HKCU "${CLASSES}\.scd" ""
  ${If} $0 == "${PROGID}"
    DeleteRegValue HKCU "${CLASSES}\.scd" ""
    EnumRegKey $1 HKCU "${CLASSES}\.scd" 0
    EnumRegValue $2 HKCU "${CLASSES}\.scd" 0
    ${If} $1 == ""
    ${AndIf} $2 == ""
      DeleteRegKey /ifempty HKCU "${CLASSES}\.scd"
    ${EndIf}
  ${EndIf}
  System::Call '${ASSOC_CHANGED}'
  ; ---- end of the window program's place ----

  Call un.RemoveFromUserPath
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Never /r: day folders or anything else the user keeps here stay, and so does the folder.
  ClearErrors
  RMDir "$INSTDIR"
  ${If} ${Errors}
    DetailPrint "$(KeptFolder)"
  ${EndIf}
SectionEnd
