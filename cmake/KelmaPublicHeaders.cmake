# kelma_public_headers(TARGET): lets TARGET, and what links it, include the headers of the
# folder it is declared in as "folder/header.h" from the project's root, as every include
# is written. The build tree gives each library a root of its own holding one link, to its
# own folder, so that a layer sees another's headers only when the link graph says it uses
# that layer: the project's root itself is never an include path.
function(kelma_public_headers target)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${PROJECT_BINARY_DIR}/include_roots/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
