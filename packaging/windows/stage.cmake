# cmake -DSTAGE=<folder> -DSTRIP=<strip> -DLIST=<file.nsh> -DTIME=<seconds>
#       -P stage.cmake
#
# Strips what the installer will carry and writes the list of it, its size and
# its longest path: its files, and its folders deepest first, so that
# uninstalling removes what was installed and nothing else, and the installer
# and the uninstaller can first check that each file can be replaced; the
# size and the longest path, so that the installer can first check that the
# chosen folder takes them. Every file is dated TIME (SOURCE_DATE_EPOCH), the
# time the installer gives it, so that two builds of one commit give the same
# installer.
file(GLOB_RECURSE binaries LIST_DIRECTORIES false "${STAGE}/*.exe" "${STAGE}/*.dll")
# strip writes each file anew, with the time it does so in its header, or
# SOURCE_DATE_EPOCH's.
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TIME}
                            ${STRIP} --strip-unneeded ${binary}
                    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${STAGE}/*")
execute_process(COMMAND touch --no-dereference --date=@${TIME} ${staged} COMMAND_ERROR_IS_FATAL ANY)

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
# (The uninstaller, which the installer writes, is in the folder too.)
set(longest uninstall.exe)
foreach(file IN LISTS files)
    file(SIZE "${STAGE}/${file}" size)
    math(EXPR bytes "${bytes} + ${size}")
    string(LENGTH "${file}" length)
    string(LENGTH "${longest}" longest_length)
    if(length GREATER longest_length)
        set(longest "${file}")
    endif()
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
string(REPLACE "/" "\\" longest "${longest}")
string(LENGTH "${longest}" longest_length)
string(APPEND text "!define LONGEST_INSTALLED_PATH \"${longest}\"\n")
string(APPEND text "!define LONGEST_INSTALLED_PATH_LENGTH ${longest_length}\n")
file(WRITE "${LIST}" "${text}")
