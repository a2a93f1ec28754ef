# cmake -DSTAGE=<folder> -DSTRIP=<strip> -DLIST=<file.nsh> -P stage.cmake
#
# Strips what the installer will carry and writes the list of it, and its
# size: its files, and its folders deepest first, so that uninstalling removes
# what was installed and nothing else, and the installer and the uninstaller
# can first check that each file can be replaced.
file(GLOB_RECURSE binaries LIST_DIRECTORIES false "${STAGE}/*.exe" "${STAGE}/*.dll")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${STRIP} --strip-unneeded ${binary} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${STAGE}" "${STAGE}/*")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${STAGE}" "${STAGE}/*")
set(folders)
foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${STAGE}/${entry}")
        list(APPEND folders ${entry})
    endif()
endforeach()
list(SORT files)
list(SORT folders)
list(REVERSE folders)

# Each list is a macro that applies the macro it is given to every entry.
set(text "; Written by stage.cmake: what the installer puts into $INSTDIR.\n")
string(APPEND text "!macro INSTALLED_FILES DO\n")
set(bytes 0)
foreach(file IN LISTS files)
    file(SIZE "${STAGE}/${file}" size)
    math(EXPR bytes "${bytes} + ${size}")
    string(REPLACE "/" "\\" file "${file}")
    string(APPEND text "!insertmacro \${DO} \"${file}\"\n")
endforeach()
string(APPEND text "!macroend\n!macro INSTALLED_FOLDERS DO\n")
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" folder "${folder}")
    string(APPEND text "!insertmacro \${DO} \"${folder}\"\n")
endforeach()
string(APPEND text "!macroend\n")
# Apps & features shows the size, in KiB.
math(EXPR kibibytes "(${bytes} + 1023) / 1024")
string(APPEND text "!define INSTALLED_SIZE_KB ${kibibytes}\n")
file(WRITE "${LIST}" "${text}")
