# cmake -DSTAGE=<folder> -DSTRIP=<strip> -DLIST=<file.nsh> -P stage.cmake
#
# Strips what the installer will carry and writes the uninstaller's list of
# it, and its size: one Delete for each file and one RMDir for each folder, deepest first,
# so that uninstalling removes what was installed and nothing else.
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

set(text "; Written by stage.cmake: what the installer puts into $INSTDIR.\n!macro INSTALLED_FILES\n")
set(bytes 0)
foreach(file IN LISTS files)
    file(SIZE "${STAGE}/${file}" size)
    math(EXPR bytes "${bytes} + ${size}")
    string(REPLACE "/" "\\" file "${file}")
    string(APPEND text "Delete \"$INSTDIR\\${file}\"\n")
endforeach()
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" folder "${folder}")
    string(APPEND text "RMDir \"$INSTDIR\\${folder}\"\n")
endforeach()
string(APPEND text "!macroend\n")
# Apps & features shows the size, in KiB.
math(EXPR kibibytes "(${bytes} + 1023) / 1024")
string(APPEND text "!define INSTALLED_SIZE_KB ${kibibytes}\n")
file(WRITE "${LIST}" "${text}")
