# skarvel_add_installer(TARGET <target> OUTPUT <setup.exe> VERSION <version>
#                       [EXTRA_FILE <file> <path in the install>])
#
# An NSIS installer of what `cmake --install` puts in a folder, stripped,
# that calls itself VERSION: the project's for the one that ships. The tests
# make another from the same build with an earlier version, and with a file
# the shipped one no longer has, to update from; the program is built once.
function(skarvel_add_installer)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;OUTPUT;VERSION" "EXTRA_FILE")
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET})
    set(SKARVEL_STAGE ${work}/stage)
    set(SKARVEL_INSTALLER ${arg_OUTPUT})
    set(SKARVEL_INSTALLER_FILES ${work}/installed-files.nsh)
    set(SKARVEL_INSTALLER_SOURCE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
    # The script's own version, and the four-part one Windows shows.
    set(PROJECT_VERSION ${arg_VERSION})
    string(REPLACE "." ";" parts ${arg_VERSION})
    list(LENGTH parts count)
    while(count LESS 4)
        list(APPEND parts 0)
        math(EXPR count "${count} + 1")
    endwhile()
    string(JOIN "." SKARVEL_VERSION_DOTS ${parts})
    set(SKARVEL_INSTALLER_PRODUCT ${work}/product.nsh)
    set(SKARVEL_UNINSTALL_COMMAND ${work}/uninstall.exe)
    configure_file(${SKARVEL_INSTALLER_SOURCE_DIR}/product.nsh.in ${SKARVEL_INSTALLER_PRODUCT} @ONLY)
    configure_file(${SKARVEL_INSTALLER_SOURCE_DIR}/uninstall_command.nsi.in
                   ${work}/uninstall_command.nsi @ONLY)
    configure_file(${SKARVEL_INSTALLER_SOURCE_DIR}/installer.nsi.in ${work}/installer.nsi @ONLY)

    set(extra)
    if(arg_EXTRA_FILE)
        list(GET arg_EXTRA_FILE 0 file)
        list(GET arg_EXTRA_FILE 1 path)
        get_filename_component(folder ${SKARVEL_STAGE}/${path} DIRECTORY)
        set(extra COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                  COMMAND ${CMAKE_COMMAND} -E copy ${file} ${SKARVEL_STAGE}/${path})
    endif()
    file(GLOB scripts ${SKARVEL_INSTALLER_SOURCE_DIR}/*.nsh)
    add_custom_command(
        OUTPUT ${arg_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${SKARVEL_STAGE}
        COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${SKARVEL_STAGE}
        ${extra}
        COMMAND ${CMAKE_COMMAND} -DSTAGE=${SKARVEL_STAGE} -DSTRIP=${CMAKE_STRIP}
                -DLIST=${SKARVEL_INSTALLER_FILES} -DTIME=${SKARVEL_SOURCE_DATE_EPOCH}
                -P ${SKARVEL_INSTALLER_SOURCE_DIR}/stage.cmake
        COMMAND ${SKARVEL_MAKENSIS} -V2 -NOCD ${work}/uninstall_command.nsi
        # (The installer gives the command the time it carries, as it does
        # the staged files.)
        COMMAND touch --date=@${SKARVEL_SOURCE_DATE_EPOCH} ${SKARVEL_UNINSTALL_COMMAND}
        COMMAND ${SKARVEL_MAKENSIS} -V2 -NOCD ${work}/installer.nsi
        # (Each program the installer carries, so that a change to either
        # makes the installer anew.)
        DEPENDS skarvel-calculator skarvel-spooler ${work}/installer.nsi
                ${work}/uninstall_command.nsi
                ${SKARVEL_INSTALLER_PRODUCT} ${SKARVEL_ICON} ${scripts}
                ${SKARVEL_INSTALLER_SOURCE_DIR}/stage.cmake ${file}
        WORKING_DIRECTORY ${work}
        VERBATIM)
    add_custom_target(${arg_TARGET} ALL DEPENDS ${arg_OUTPUT})
endfunction()
