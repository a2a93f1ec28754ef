# What the Linux build has of its own; the top CMakeLists.txt includes it.

# Full RELRO: the dynamic linker binds every symbol at start and then makes
# the relocated tables read-only, as Debian's hardened packages are linked.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_link_options(LINKER:-z,relro,-z,now)
    # The C library's checked forms of its buffer functions, as Debian's
    # build flags give every package; they need the optimiser.
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo>:_FORTIFY_SOURCE=2>)
endif()

# Programs the program starts when first needed (the print helper) live in a
# private folder of the program. On a multiarch system that is
# lib/<triplet>/skarvel-calculator, where Debian keeps private
# architecture-dependent files and programs that are not for the user to run.
# The program finds the folder by a path relative to its own folder, which
# holds in the build tree as it does once installed.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(SKARVEL_HELPER_INSTALL_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/skarvel-calculator)
else()
    set(SKARVEL_HELPER_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/skarvel-calculator)
endif()
set(SKARVEL_HELPER_BUILD_DIR ${PROJECT_BINARY_DIR}/${SKARVEL_HELPER_INSTALL_DIR})
file(RELATIVE_PATH helper_from_bindir ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${SKARVEL_HELPER_INSTALL_DIR})
# The print helper's path from the program's folder.
set(SKARVEL_PRINT_HELPER ${helper_from_bindir}/skarvel-print)

# The print helper talks to CUPS.
find_package(Cups REQUIRED)

# The Debian package's files and the tools that draw the pictures.
set(SKARVEL_SYSTEM_FOLDERS packaging tools)

# The program as it is installed and started.
function(skarvel_system_program target)
    # Everything the program links is a system library: it carries no library
    # search path of its own (its print helper is found by path).
    set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH ON INSTALL_RPATH "")
endfunction()

# The tests of the Linux program beyond those of every system: its printing,
# its package, its desktops, and the checks of its sources.
set(SKARVEL_SYSTEM_TEST_FOLDERS figures hidpi desktop packaging printing storm lint wayland)

macro(skarvel_find_gtest)
    find_package(GTest REQUIRED)
endmacro()

# A GoogleTest executable: each of its tests a test of its own.
function(skarvel_add_gtest target)
    gtest_discover_tests(${target})
endfunction()

# A QtTest executable, run on the offscreen platform.
function(skarvel_add_qt_test_run name)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
