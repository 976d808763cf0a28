# The manual pages, the licence and the changelog, installed where Debian
# wants them: compressed with gzip -9n (no name, no time in it, so the
# package comes out the same each time), the version filled in from the
# project's one version number.

# gzip -9n of `file`, made when the build runs.
function(kvarnol_compressed file)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${file}.gz
                       COMMAND gzip -9n -c ${file} > ${file}.gz
                       DEPENDS ${file}
                       COMMENT "Compressing ${name}")
    add_custom_target(compress-${name} ALL DEPENDS ${file}.gz)
endfunction()

# A manual page of section 1 from its template (NAME.1.in).
function(kvarnol_install_manual_page template)
    get_filename_component(page ${template} NAME_WLE)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${page})
    configure_file(${template} ${page} @ONLY)
    kvarnol_compressed(${page})
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

# The changelog's latest entry is the version being built.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${changelog} latest LIMIT_COUNT 1)
if(NOT latest MATCHES "^kvarnol \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with '${latest}': its latest entry is to be "
                        "the version in CMakeLists.txt, ${PROJECT_VERSION}")
endif()
configure_file(${changelog} ${PROJECT_BINARY_DIR}/changelog COPYONLY)
kvarnol_compressed(${PROJECT_BINARY_DIR}/changelog)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kvarnol)
