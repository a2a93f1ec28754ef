# What the Windows build has of its own; the top CMakeLists.txt includes it.

# Every .exe and DLL the build links carries no link time, so that two builds
# of one commit give the same bytes. (The resource compiler dates nothing;
# what strips them for the installer dates them by SOURCE_DATE_EPOCH.)
add_link_options(-Wl,--no-insert-timestamp)

# The print helper lies beside the program.
set(SKARVEL_PRINT_HELPER skarvel-spooler.exe)

# The program's icon, in the .exe and in the installer.
set(SKARVEL_ICON ${PROJECT_SOURCE_DIR}/resources/icons/skarvel.ico)

# The installer and what goes into it.
set(SKARVEL_SYSTEM_FOLDERS packaging/windows)

# A window program (no console), with its icon, version resource and
# manifest.
function(skarvel_system_program target)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
    string(JOIN "," SKARVEL_VERSION_COMMAS ${SKARVEL_VERSION_PARTS})
    set(SKARVEL_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/skarvel-calculator.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/app/windows/skarvel-calculator.manifest.in
                   ${SKARVEL_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/app/windows/skarvel-calculator.rc.in
                   ${CMAKE_CURRENT_BINARY_DIR}/skarvel-calculator.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/skarvel-calculator.rc)
endfunction()

# The installer and the installed program under Wine.
set(SKARVEL_SYSTEM_TEST_FOLDERS windows)

# Debian has no GoogleTest built for Windows: its source is built with the tests.
macro(skarvel_find_gtest)
    set(INSTALL_GTEST OFF)
    set(BUILD_GMOCK OFF)
    add_subdirectory(/usr/src/googletest ${CMAKE_CURRENT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

# A GoogleTest executable as one test: listing its tests would run it under
# Wine while building.
function(skarvel_add_gtest target)
    add_test(NAME ${target} COMMAND ${target})
endfunction()

# A QtTest executable, run in real windows under Wine on a private X server
# (scripts/windows-test.sh), where QtTest's log reaches the terminal only
# through a file.
function(skarvel_add_qt_test_run name)
    add_test(NAME ${name} COMMAND ${name} -o Z:${CMAKE_CURRENT_BINARY_DIR}/${name}.log,txt)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=windows")
endfunction()
