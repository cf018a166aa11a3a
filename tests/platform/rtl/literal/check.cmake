# Compiles the two snippets beside this script: the representable literal must compile, the other must
# fail because of the character Windows-1252 cannot hold.
foreach(_var COMPILER ROOT)
    if(NOT DEFINED ${_var})
        message(FATAL_ERROR "${_var} is not set")
    endif()
endforeach()
set(_dir "${CMAKE_CURRENT_LIST_DIR}")
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only "-I${ROOT}" "${_dir}/representable.cpp"
                RESULT_VARIABLE _good ERROR_VARIABLE _good_err)
if(NOT _good EQUAL 0)
    message(FATAL_ERROR "a representable literal did not compile:\n${_good_err}")
endif()
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only "-I${ROOT}" "${_dir}/unrepresentable.cpp"
                RESULT_VARIABLE _bad ERROR_VARIABLE _bad_err)
if(_bad EQUAL 0)
    message(FATAL_ERROR "a literal with a character outside Windows-1252 compiled")
endif()
if(NOT _bad_err MATCHES "not representable in Windows-1252")
    message(FATAL_ERROR "the literal failed for another reason:\n${_bad_err}")
endif()
