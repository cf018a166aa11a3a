# cmake -DROOT=<tree> -P CheckLayers.cmake
# The platform's layers depend one way: rtl -> win32 -> display. Fails, naming each offending line, when
# a file under platform/rtl includes anything of platform/win32 or platform/display, or a file under
# platform/win32 includes a header of platform/display.
if(NOT ROOT)
    message(FATAL_ERROR "CheckLayers.cmake: ROOT not given")
endif()

set(_faults)
function(check_folder folder pattern)
    file(GLOB_RECURSE _files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    foreach(_file IN LISTS _files)
        file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${pattern}")
        foreach(_line IN LISTS _lines)
            file(RELATIVE_PATH _rel "${ROOT}" "${_file}")
            list(APPEND _faults "${_rel}: ${_line}")
        endforeach()
    endforeach()
    set(_faults "${_faults}" PARENT_SCOPE)
endfunction()

check_folder(platform/rtl "platform/(win32|display)/")
check_folder(platform/win32 "platform/display/")

if(_faults)
    list(JOIN _faults "\n  " _text)
    message(FATAL_ERROR "An include goes against the platform's layers (rtl -> win32 -> display):\n  ${_text}")
endif()
message(STATUS "platform layers: one way")
