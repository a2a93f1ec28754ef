# skarvel_add_installer(TARGET <target> OUTPUT <setup.exe> MSI <package.msi>
#                       VERSION <version> [EXTRA_FILE <file> <path in the install>])
#
# An NSIS installer, and a Windows Installer package, of what `cmake --install`
# puts in a folder, stripped, that call themselves VERSION: the project's for
# the ones that ship. The tests
# make another from the same build with an earlier version, and with a file
# the shipped one no longer has, to update from; the program is built once.
function(skarvel_add_installer)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;OUTPUT;MSI;VERSION" "EXTRA_FILE")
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

    # The package's codes: its UpgradeCode is the same for every version, its
    # ProductCode is made from the version, and each component's GUID from
    # the installed file's path (stage.cmake).
    set(SKARVEL_MSI_UPGRADE_CODE ${SKARVEL_MSI_UPGRADE_CODE})
    string(UUID SKARVEL_MSI_PRODUCT_CODE NAMESPACE ${SKARVEL_MSI_UPGRADE_CODE}
           NAME "product ${arg_VERSION}" TYPE SHA1 UPPER)
    string(UUID SKARVEL_MSI_SHORTCUT_GUID NAMESPACE ${SKARVEL_MSI_UPGRADE_CODE}
           NAME "Start menu entry" TYPE SHA1 UPPER)
    list(SUBLIST parts 0 3 msi_parts)
    string(JOIN "." SKARVEL_MSI_VERSION ${msi_parts})
    set(SKARVEL_MSI_FILES installed-files.wxi)
    set(SKARVEL_MSI_COMPONENTS installed-components.wxi)
    file(RELATIVE_PATH SKARVEL_MSI_ICON ${work} ${SKARVEL_ICON})
    configure_file(${SKARVEL_INSTALLER_SOURCE_DIR}/installer.wxs.in ${work}/installer.wxs @ONLY)
    find_program(SKARVEL_WIXL wixl REQUIRED)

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
        OUTPUT ${arg_OUTPUT} ${arg_MSI}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${SKARVEL_STAGE}
        COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --prefix ${SKARVEL_STAGE}
        ${extra}
        COMMAND ${CMAKE_COMMAND} -DSTAGE=${SKARVEL_STAGE} -DSTRIP=${CMAKE_STRIP}
                -DLIST=${SKARVEL_INSTALLER_FILES} -DTIME=${SKARVEL_SOURCE_DATE_EPOCH}
                -DWIX_LIST=${work}/${SKARVEL_MSI_FILES}
                -DWIX_REFS=${work}/${SKARVEL_MSI_COMPONENTS} -DWIX_STAGE=stage
                -DWIX_GUIDS=${SKARVEL_MSI_UPGRADE_CODE}
                -P ${SKARVEL_INSTALLER_SOURCE_DIR}/stage.cmake
        COMMAND ${SKARVEL_MAKENSIS} -V2 -NOCD ${work}/uninstall_command.nsi
        # (The installer gives the command the time it carries, as it does
        # the staged files.)
        COMMAND touch --date=@${SKARVEL_SOURCE_DATE_EPOCH} ${SKARVEL_UNINSTALL_COMMAND}
        COMMAND ${SKARVEL_MAKENSIS} -V2 -NOCD ${work}/installer.nsi
        COMMAND ${SKARVEL_WIXL} --arch x64 -o ${arg_MSI} ${work}/installer.wxs
        DEPENDS skarvel-calculator ${work}/installer.nsi ${work}/uninstall_command.nsi
                ${work}/installer.wxs ${SKARVEL_INSTALLER_PRODUCT} ${SKARVEL_ICON} ${scripts}
                ${SKARVEL_INSTALLER_SOURCE_DIR}/stage.cmake ${file}
        WORKING_DIRECTORY ${work}
        VERBATIM)
    add_custom_target(${arg_TARGET} ALL DEPENDS ${arg_OUTPUT} ${arg_MSI})
endfunction()
