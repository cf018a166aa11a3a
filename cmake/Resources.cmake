# ferrinax_resources(<target> MANIFEST <file>)
# Compiles the resources that the manifest lists (form streams, string tables, dialogs, pictures, icons,
# cursors, clips, named binary data; see docs/resources.md) into <target>'s resource table. The resources
# are registered when the program starts, whether <target> is the program itself or a library it links.
# A file listed in the manifest (or the manifest itself) that changes makes them compile again; a mistake
# in them stops the build with the file and line.
function(ferrinax_resources target)
    cmake_parse_arguments(A "" "MANIFEST" "" ${ARGN})
    if(NOT TARGET ${target})
        message(FATAL_ERROR "ferrinax_resources: '${target}' is not a target")
    endif()
    if(NOT A_MANIFEST OR A_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "ferrinax_resources(${target}): usage is ferrinax_resources(<target> MANIFEST <file>)")
    endif()
    get_filename_component(_manifest "${A_MANIFEST}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${_manifest}" OR IS_DIRECTORY "${_manifest}")
        message(FATAL_ERROR "ferrinax_resources(${target}): the manifest '${_manifest}' does not exist")
    endif()

    # One table per call: a target may have several manifests.
    get_property(_count GLOBAL PROPERTY FERRINAX_RESOURCE_TABLES)
    if(NOT _count)
        set(_count 0)
    endif()
    math(EXPR _count "${_count} + 1")
    set_property(GLOBAL PROPERTY FERRINAX_RESOURCE_TABLES ${_count})
    set(_lib "${target}_resources${_count}")
    set(_out "${CMAKE_CURRENT_BINARY_DIR}/${_lib}.cpp")

    add_custom_command(OUTPUT "${_out}"
        COMMAND rescomp "${_manifest}" "${_out}" "${_out}.d"
        DEPENDS rescomp "${_manifest}"
        DEPFILE "${_out}.d"
        COMMENT "Compiling the resources of ${target} from ${A_MANIFEST}"
        VERBATIM)

    # The table lives in a library of its own, linked whole: nothing refers to it by name, and a plain
    # static library would let the linker drop it.
    add_library(${_lib} STATIC "${_out}")
    target_link_libraries(${_lib} PUBLIC platform_rtl)
    ferrinax_warnings(${_lib})
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        set(_scope INTERFACE)
    elseif(_type STREQUAL "STATIC_LIBRARY" OR _type STREQUAL "OBJECT_LIBRARY")
        set(_scope PUBLIC)
    else()
        set(_scope PRIVATE)
    endif()
    target_link_libraries(${target} ${_scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_lib}>")
endfunction()
