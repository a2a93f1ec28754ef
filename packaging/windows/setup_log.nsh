; The installer's and the uninstaller's log: one line for each run, saying
; what it did, or why it did nothing, for whoever started it without a window
; to read (NSIS itself logs only when built for it, and Debian's is not). The
; file is SETUP_LOG; it is UTF-16, as Windows' own tools write text, so that
; a folder or user name in any script reads as it is.
;
; Refuse ends a run before it changes anything, Fail one that could not
; finish: the reason goes to the log and, unless the run is silent, into a
; message box; the exit code is 2, the one NSIS gives a run that its script
; aborted.
!include FileFunc.nsh
!include LogicLib.nsh

!macro STOP_RUN UN OUTCOME
    Exch $R0
    Push "${OUTCOME}: $R0"
    Call ${UN}Log
    MessageBox MB_OK|MB_ICONSTOP "$R0" /SD IDOK
    SetErrorLevel 2
    Quit
!macroend

!macro SETUP_LOG_FUNCTIONS UN
; The line to log is on the stack.
Function ${UN}Log
    Exch $R0
    Push $R1
    Push $R2
    Push $0
    Push $1
    Push $2
    Push $3
    Push $4
    Push $5
    Push $6
    ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
    ClearErrors
    FileOpen $R1 "${SETUP_LOG}" a
    ${IfNot} ${Errors}
        FileSeek $R1 0 END $R2
        ${If} $R2 = 0
            FileWriteUTF16LE /BOM $R1 ""
        ${EndIf}
        FileWriteUTF16LE $R1 "$2-$1-$0 $4:$5:$6 $(^Name): $R0$\r$\n"
        FileClose $R1
    ${EndIf}
    Pop $6
    Pop $5
    Pop $4
    Pop $3
    Pop $2
    Pop $1
    Pop $0
    Pop $R2
    Pop $R1
    Pop $R0
FunctionEnd

; Ends the run for the reason on the stack, found before anything changed.
Function ${UN}Refuse
    !insertmacro STOP_RUN "${UN}" "nothing changed"
FunctionEnd
!macroend

!insertmacro SETUP_LOG_FUNCTIONS ""
!insertmacro SETUP_LOG_FUNCTIONS "un."

; Ends the uninstall for the reason on the stack, which came up halfway. (The
; installer's own failures are NSIS's, logged by .onInstFailed.)
Function un.Fail
    !insertmacro STOP_RUN "un." "failed"
FunctionEnd
