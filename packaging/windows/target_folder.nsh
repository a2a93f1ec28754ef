; Whether the chosen folder can take the whole program, asked before the
; installer removes or writes anything (FolderProblem), so that an install
; that cannot be done leaves the earlier one as it was:
; - every file's path stays within MAX_PATH, as far as Windows opens files
;   and starts programs: past it the program could not start its print
;   helper;
; - the folder is new, empty, or where this scope's earlier install is. A
;   folder holding anything else is refused, not installed into a subfolder
;   of: a deployment's /D= names the folder its scripts and shortcuts then
;   look in, and one that quietly became another would break them;
; - its drive has room for the whole program beside the earlier install,
;   which stays until the new one is written;
; - a file can be written there.
; Should writing fail all the same (the disk filled meanwhile), RollBack
; takes away what was written and puts the earlier install back.
!include LogicLib.nsh
!include FileFunc.nsh

; MAX_PATH less the null that ends a path.
!define PATH_LIMIT 259
; An earlier install in the chosen folder lies beside it, under this name,
; while the new one is written: its paths are as long as the new one's but
; for this.
!define ASIDE_SUFFIX "~"
; The longest folder whose files, and those of the earlier install beside it,
; stay within the limit: less the file, its backslash and the suffix.
!define /math PATH_LIMIT_LESS_FILE ${PATH_LIMIT} - ${LONGEST_INSTALLED_PATH_LENGTH}
!define /math FOLDER_LIMIT ${PATH_LIMIT_LESS_FILE} - 2
; Room for the uninstaller, which the installer writes, and for the file
; system's own blocks.
!define SIZE_MARGIN_KB 1024
!define WRITE_PROBE "~${PROGRAM}.write-test"

; The deepest folder of $INSTDIR that was there before the install.
Var FolderThere
; Where the earlier install in $INSTDIR lies while the new one is written.
Var EarlierAside
; Why the install failed, when it is not that a file could not be written.
Var FailReason

!macro REMOVE_FILE FILE
    Delete "$INSTDIR\${FILE}"
!macroend
!macro REMOVE_FOLDER FOLDER
    RMDir "$INSTDIR\${FOLDER}"
!macroend

; Sets $2 to 1 when $INSTDIR is where this scope's earlier install is.
Function IsEarlierInstallFolder
    StrCpy $2 0
    GetFullPathName /SHORT $1 $INSTDIR
    ${If} $1 != ""
        !insertmacro NAMES_THIS_FOLDER SHCTX
    ${EndIf}
FunctionEnd

; Removes the folders the install made, $INSTDIR up to $FolderThere, when
; they are empty.
Function RemoveNewFolders
    StrCpy $0 $INSTDIR
    ${DoWhile} $0 != $FolderThere
        ${If} $0 == ""
            ${ExitDo}
        ${EndIf}
        RMDir $0
        ${GetParent} $0 $0
    ${Loop}
FunctionEnd

; Sets $R9 to why $INSTDIR cannot take the program, or to "".
Function FolderProblem
    StrCpy $R9 ""
    StrLen $0 $INSTDIR
    ${If} $0 > ${FOLDER_LIMIT}
        IntOp $1 $0 + ${LONGEST_INSTALLED_PATH_LENGTH}
        IntOp $1 $1 + 1
        StrCpy $R9 "The folder $INSTDIR is $0 characters long: there ${NAME}'s file ${LONGEST_INSTALLED_PATH} would be $1 characters deep, past the ${PATH_LIMIT} up to which Windows opens files and starts programs. Choose a folder of at most ${FOLDER_LIMIT} characters."
        Return
    ${EndIf}

    ${If} ${FileExists} "$INSTDIR\*.*"
        Call IsEarlierInstallFolder
        ${If} $2 = 0
            FindFirst $0 $3 "$INSTDIR\*"
            ${DoWhile} $3 != ""
                ${If} $3 != "."
                ${AndIf} $3 != ".."
                    ${ExitDo}
                ${EndIf}
                FindNext $0 $3
            ${Loop}
            FindClose $0
            ${If} $3 != ""
                StrCpy $R9 "The folder $INSTDIR holds files that ${NAME} did not install ($3 among them). Choose a new or empty folder: ${NAME} neither replaces nor removes another program's files."
                Return
            ${EndIf}
        ${EndIf}
    ${EndIf}

    StrCpy $FolderThere $INSTDIR
    ${DoUntil} ${FileExists} "$FolderThere\*.*"
        ${GetParent} $FolderThere $0
        ${If} $0 == ""
            ${ExitDo}
        ${EndIf}
        StrCpy $FolderThere $0
    ${Loop}
    System::Call 'kernel32::GetDiskFreeSpaceExW(w "$FolderThere\", *l .r0, p 0, p 0) i .r1'
    ${If} $1 <> 0
        System::Int64Op $0 / 1024
        Pop $0
        IntOp $1 ${INSTALLED_SIZE_KB} + ${SIZE_MARGIN_KB}
        System::Int64Op $0 < $1
        Pop $2
        ${If} $2 = 1
            StrCpy $R9 "There is no room for ${NAME} in $INSTDIR: its drive has $0 KB free, and ${NAME} needs $1 KB. Free some room or choose another drive."
            Return
        ${EndIf}
    ${EndIf}

    ; (Asking for the error flag clears it.)
    ClearErrors
    CreateDirectory $INSTDIR
    FileOpen $0 "$INSTDIR\${WRITE_PROBE}" w
    ${If} ${Errors}
        StrCpy $R9 "Nothing can be written to $INSTDIR. Choose a folder you may write to."
    ${Else}
        FileClose $0
        Delete "$INSTDIR\${WRITE_PROBE}"
    ${EndIf}
    Call RemoveNewFolders
FunctionEnd

; The folder page keeps the technician on it until the folder will do.
Function DirectoryPageLeave
    Call FolderProblem
    ${If} $R9 != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION "$R9"
        Abort
    ${EndIf}
FunctionEnd

; Refuses the install, before anything changes, when $INSTDIR will not do.
Function RefuseUnsuitableFolder
    Call FolderProblem
    ${If} $R9 != ""
        Push $R9
        Call Refuse
    ${EndIf}
FunctionEnd

; Moves this scope's earlier install, when it is in $INSTDIR, beside it.
Function SetEarlierAside
    StrCpy $EarlierAside ""
    Call IsEarlierInstallFolder
    ${If} $2 = 0
    ${OrIfNot} ${FileExists} "$INSTDIR\${UNINSTALLER}"
        Return
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR${ASIDE_SUFFIX}"
        Push "$INSTDIR${ASIDE_SUFFIX}, where the installed version would wait while the new one is written, is in the way; remove it, then run the installer again."
        Call Refuse
    ${EndIf}
    ClearErrors
    Rename $INSTDIR "$INSTDIR${ASIDE_SUFFIX}"
    ${If} ${Errors}
        Push "The installed version in $INSTDIR could not be moved to $INSTDIR${ASIDE_SUFFIX} while the new one is written; close whatever shows that folder, then run the installer again."
        Call Refuse
    ${EndIf}
    StrCpy $EarlierAside "$INSTDIR${ASIDE_SUFFIX}"
FunctionEnd

; What the earlier install's folder held besides the earlier install goes
; back into $INSTDIR, and the folder goes.
Function ReturnWhatElseWasThere
    FindFirst $0 $1 "$EarlierAside\*"
    ${DoWhile} $1 != ""
        ${If} $1 != "."
        ${AndIf} $1 != ".."
        ${AndIfNot} ${FileExists} "$INSTDIR\$1"
            Rename "$EarlierAside\$1" "$INSTDIR\$1"
        ${EndIf}
        FindNext $0 $1
    ${Loop}
    FindClose $0
    RMDir $EarlierAside
FunctionEnd

; Takes away what the failed install wrote and puts the earlier install
; back where it was.
Function RollBack
    ; The installer's working folder is the one it wrote to last, which
    ; Windows would not remove.
    SetOutPath $TEMP
    !insertmacro INSTALLED_FILES REMOVE_FILE
    Delete "$INSTDIR\${UNINSTALLER}"
    Delete "$INSTDIR\${UNINSTALLER_FILES}"
    !insertmacro INSTALLED_FOLDERS REMOVE_FOLDER
    ${If} $EarlierAside != ""
        RMDir $INSTDIR
        Rename $EarlierAside $INSTDIR
    ${Else}
        Call RemoveNewFolders
    ${EndIf}
FunctionEnd
