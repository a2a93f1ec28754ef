; For whom the program is installed: the user alone, with no administrator
; rights needed, in the user's own Programs folder (%LOCALAPPDATA%\Programs)
; with the Start menu entry and the Apps & features entry in the user's own
; part of each (HKCU); or every user of the machine, in Program Files, which
; takes administrator rights (HKLM). The switches are those of NSIS's
; MultiUser convention: /CurrentUser and /AllUsers. Without either, an
; earlier install of this user's is updated for this user, and otherwise the
; install is for every user when the rights allow it.
;
; MultiUser.nsh itself is not used: its message that the rights are missing
; waits for an OK even in a silent run, it takes the switches anywhere in
; the command line, its folder overrides /D=, and its uninstaller guesses
; for whom it was installed from the rights of whoever runs it.
;
; The installer and the uninstaller set $Scope to AllUsers or CurrentUser,
; and with it the shell folders and SHCTX, the registry root of its entry.
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh

; FOLDERID_UserProgramFiles: %LOCALAPPDATA%\Programs where Windows has it.
!define USER_PROGRAMS_FOLDER {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}

Var Scope
; 1 when this process holds administrator rights.
Var ForAllUsersAllowed
; The folder /D= named, which no default replaces.
Var FolderGiven

!macro SCOPE_FUNCTIONS UN
Function ${UN}CheckRights
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 == "Admin"
        StrCpy $ForAllUsersAllowed 1
    ${Else}
        StrCpy $ForAllUsersAllowed 0
    ${EndIf}
FunctionEnd

; AllUsers or CurrentUser on the stack.
Function ${UN}SetScope
    Pop $Scope
    ${If} $Scope == AllUsers
        SetShellVarContext all
    ${Else}
        SetShellVarContext current
    ${EndIf}
FunctionEnd
!macroend
!insertmacro SCOPE_FUNCTIONS ""
!insertmacro SCOPE_FUNCTIONS "un."

; The folder for the scope: /D='s, else where this scope's earlier install
; is, else the scope's own Programs folder.
Function SetDefaultFolder
    ${If} $FolderGiven != ""
        StrCpy $INSTDIR $FolderGiven
        Return
    ${EndIf}
    ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $INSTDIR != ""
        Return
    ${EndIf}
    ${If} $Scope == AllUsers
        StrCpy $INSTDIR "$PROGRAMFILES64\${NAME}"
    ${Else}
        GetKnownFolderPath $0 ${USER_PROGRAMS_FOLDER}
        ${If} $0 == ""
            StrCpy $0 "$LOCALAPPDATA\Programs"
        ${EndIf}
        StrCpy $INSTDIR "$0\${NAME}"
    ${EndIf}
FunctionEnd

; The installer's choice of scope, before any page shows.
Function ChooseScope
    StrCpy $FolderGiven $INSTDIR
    Call CheckRights
    StrCpy $0 CurrentUser
    ${If} $ForAllUsersAllowed = 1
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $1 == ""
            StrCpy $0 AllUsers
        ${EndIf}
    ${EndIf}
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
        StrCpy $0 CurrentUser
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        ${If} $ForAllUsersAllowed != 1
            Push "Installing for all users needs administrator rights: start the installer as an administrator, or install for yourself alone with /CurrentUser."
            Call Refuse
        ${EndIf}
        StrCpy $0 AllUsers
    ${EndIf}
    Push $0
    Call SetScope
    Call SetDefaultFolder
FunctionEnd

; The page that asks. Without administrator rights it still shows, with the
; choice for all users greyed and the reason beside it.
Var ScopePageCurrentUser
Var ScopePageAllUsers

Function ScopePage
    !insertmacro MUI_HEADER_TEXT "Choose Users" "Choose for whom to install ${NAME}."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateLabel} 0 0 100% 24u "Install ${NAME} for yourself alone, or for everyone who uses this computer. $(^ClickNext)"
    Pop $0
    ReadEnvStr $1 USERNAME
    ${NSD_CreateRadioButton} 10u 34u -10u 12u "Only for me ($1)"
    Pop $ScopePageCurrentUser
    ${NSD_CreateRadioButton} 10u 52u -10u 12u "For everyone who uses this computer"
    Pop $ScopePageAllUsers
    ${If} $ForAllUsersAllowed != 1
        EnableWindow $ScopePageAllUsers 0
        ${NSD_CreateLabel} 22u 66u -22u 24u "This needs administrator rights: start the installer with Run as administrator."
        Pop $0
    ${EndIf}
    ${If} $Scope == AllUsers
        ${NSD_Check} $ScopePageAllUsers
    ${Else}
        ${NSD_Check} $ScopePageCurrentUser
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ScopePageLeave
    ${NSD_GetState} $ScopePageAllUsers $0
    ${If} $0 = ${BST_CHECKED}
        Push AllUsers
    ${Else}
        Push CurrentUser
    ${EndIf}
    Call SetScope
    Call SetDefaultFolder
FunctionEnd

; The uninstaller's scope is that of the install it belongs to: the one whose
; Apps & features entry names this folder. A folder that no entry names
; (its entry was removed by hand) loses only its files.
Var OwnEntry

; Sets $2 to 1 when the entry under ROOT names the folder whose short form
; is $1, else to 0.
!macro NAMES_THIS_FOLDER ROOT
    StrCpy $2 0
    ReadRegStr $0 ${ROOT} "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        ; Compared as Windows' short forms, which one spelling of a path has.
        GetFullPathName /SHORT $0 $0
        ${If} $0 == $1
            StrCpy $2 1
        ${EndIf}
    ${EndIf}
!macroend

Function un.ChooseScope
    Call un.CheckRights
    GetFullPathName /SHORT $1 $INSTDIR
    StrCpy $OwnEntry 1
    !insertmacro NAMES_THIS_FOLDER HKLM
    ${If} $2 = 1
        ${If} $ForAllUsersAllowed != 1
            Push "${NAME} was installed for all users of this computer; removing it needs administrator rights."
            Call un.Refuse
        ${EndIf}
        Push AllUsers
    ${Else}
        !insertmacro NAMES_THIS_FOLDER HKCU
        ${If} $2 = 0
            StrCpy $OwnEntry 0
        ${EndIf}
        Push CurrentUser
    ${EndIf}
    Call un.SetScope
FunctionEnd
