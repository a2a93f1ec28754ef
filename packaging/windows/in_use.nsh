; Whether the program's files can be replaced or removed now, asked before
; the installer or the uninstaller changes anything, so that neither leaves
; half a program behind.
;
; A running copy of the program says so by the mark it leaves (two named
; mutexes called RUNNING_MARK, one global and one for its session: see
; platform/windows/running_mark.h). A file that some other process holds,
; the print process of a copy that was ended, say, is found by opening it
; for writing with no sharing, which fails while anyone else has it open
; or loaded; it is closed again unchanged.
;
; Interactively the user is asked to close the program and try again; a
; silent run, or a user who cancels, is refused (setup_log.nsh).
!include LogicLib.nsh

!define /IfNDef SYNCHRONIZE 0x00100000
!define /IfNDef GENERIC_WRITE 0x40000000
!define /IfNDef OPEN_EXISTING 3
!define /IfNDef ERROR_ACCESS_DENIED 5

; Sets $R9 to why $INSTDIR\FILE cannot be replaced, unless $R9 holds a
; reason already.
!macro CHECK_REPLACEABLE FILE
    ${If} $R9 == ""
    ${AndIf} ${FileExists} "$INSTDIR\${FILE}"
        System::Call 'kernel32::CreateFileW(w "$INSTDIR\${FILE}", i ${GENERIC_WRITE}, i 0, p 0, i ${OPEN_EXISTING}, i 0, p 0) p.r0 ?e'
        Pop $1
        ${If} $0 P= -1
            StrCpy $R9 "$INSTDIR\${FILE} is in use by another program (Windows error $1)."
        ${Else}
            System::Call 'kernel32::CloseHandle(p r0)'
        ${EndIf}
    ${EndIf}
!macroend

; Sets $R9 to why the program cannot be replaced, when the mark of a running
; copy is in this namespace ("Global" or "Local") and $R9 holds no reason yet.
!macro CHECK_RUNNING_MARK NAMESPACE
    ${If} $R9 == ""
        System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${NAMESPACE}\${RUNNING_MARK}") p.r0 ?e'
        Pop $1
        ${If} $0 P<> 0
            System::Call 'kernel32::CloseHandle(p r0)'
            StrCpy $R9 "${NAME} is running."
        ${ElseIf} $1 = ${ERROR_ACCESS_DENIED}
            ; Another user's copy: the mark is there, but only its owner
            ; may open it.
            StrCpy $R9 "${NAME} is running for another user of this computer."
        ${EndIf}
    ${EndIf}
!macroend

!macro IN_USE_FUNCTIONS UN
; Returns once nothing holds the program's files in $INSTDIR; refuses the
; run when something still does and the user cannot, or will not, end it.
Function ${UN}RefuseWhileInUse
    Push $0
    Push $1
    Push $R9
    check:
    StrCpy $R9 ""
    !insertmacro CHECK_RUNNING_MARK Global
    !insertmacro CHECK_RUNNING_MARK Local
    !insertmacro INSTALLED_FILES CHECK_REPLACEABLE
    ${If} $R9 != ""
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R9$\r$\n$\r$\nClose it, then choose Retry." /SD IDCANCEL IDRETRY check
        Push $R9
        Call ${UN}Refuse
    ${EndIf}
    Pop $R9
    Pop $1
    Pop $0
FunctionEnd
!macroend

!insertmacro IN_USE_FUNCTIONS ""
!insertmacro IN_USE_FUNCTIONS "un."
