# The real adapters of the Windows program: the system's own faces, the
# spooler's default printer, no window system to choose.
add_library(platform_fonts STATIC fonts.cpp fonts.h font_faces.h font_faces_windows.cpp)
target_include_directories(platform_fonts PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_fonts PUBLIC Qt6::Widgets)

add_library(platform STATIC
    message_box.cpp
    program.cpp
    spooler_printer.cpp spooler_printer.h spooler/spooler_protocol.h
    window_system_windows.cpp window_system.h
)
target_link_libraries(platform PUBLIC platform_interfaces platform_fonts)

# The process that talks to the spooler for the program, beside it in the
# build tree as once installed. It needs neither Qt nor anything but Windows.
add_executable(skarvel-spooler spooler/spooler_main.cpp spooler/spooler_protocol.h)
target_include_directories(skarvel-spooler PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(skarvel-spooler PRIVATE winspool gdi32)
set_target_properties(skarvel-spooler PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/app)
install(TARGETS skarvel-spooler RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Whatever links the platform may print, so the spooler process is built with it.
add_dependencies(platform skarvel-spooler)
