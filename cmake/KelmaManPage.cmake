# kelma_install_man_page(PAGE): fills the project's version into the manual page PAGE (a path
# to NAME.SECTION, @PROJECT_VERSION@ and the like) and installs it compressed, as Debian's
# policy asks: gzip -9n, so that the file carries no name or time stamp and the package builds
# the same twice.
find_program(KELMA_GZIP gzip REQUIRED)
include(GNUInstallDirs)

function(kelma_install_man_page page)
    get_filename_component(name ${page} NAME)
    string(REGEX MATCH "[0-9]+$" section ${name})
    set(configured ${CMAKE_CURRENT_BINARY_DIR}/man/${name})
    configure_file(${page} ${configured} @ONLY)
    set(compressed ${configured}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND sh -c "'${KELMA_GZIP}' -9n -c '${configured}' > '${compressed}'"
        DEPENDS ${configured}
        COMMENT "Compressing the manual page ${name}"
        VERBATIM)
    string(MAKE_C_IDENTIFIER "man_${name}" target)
    add_custom_target(${target} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
