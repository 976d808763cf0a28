# The Windows build: the window, kvarnol-id and the tests that run under
# Wine.
enable_language(RC)

# Console programs (kvarnol-id, the tests) carry the C++ and thread
# runtimes inside, so that they run from any folder with no DLL beside
# them; the window shares Qt's DLLs of them.
add_link_options($<$<NOT:$<BOOL:$<TARGET_PROPERTY:WIN32_EXECUTABLE>>>:-static>)

# The manifest (UTF-8 as the code page, per-monitor DPI) in a program.
# The resource script names the manifest by its whole path, which the
# resource compiler needs.
set(KVARNOL_MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/kvarnol.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/manifest.rc.in
               ${PROJECT_BINARY_DIR}/manifest.rc @ONLY)
function(kvarnol_add_windows_manifest target)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/manifest.rc)
    set_property(SOURCE ${PROJECT_BINARY_DIR}/manifest.rc APPEND PROPERTY
                 OBJECT_DEPENDS ${KVARNOL_MANIFEST})
endfunction()

# No manual pages on Windows.
function(kvarnol_install_manual_page)
endfunction()

# The tests are found when ctest runs them, under the emulator (Wine),
# not while the build runs.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
