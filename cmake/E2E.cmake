# End-to-end tests: a real program on a desktop (Xvfb), driven by an automation script, then checked.
#
# ferrinax_add_e2e_test(NAME name PROGRAM target|path SCRIPT file
#                       [CHECKS file] [ARGS arg...] [ENV VAR=value...] [FILES file...] [SCREEN WxH]
#                       [EXIT_CODE n] [TIMEOUT seconds] [PROGRAM_FOLDER] [REAL_FONTS] [LABELS label...])
#
# The test `e2e.<name>` runs the program with PLATFORM_DISPLAY=sdl and PLATFORM_AUTOMATION=<SCRIPT> in a
# fresh work folder (<build>/e2e/<name>), expects EXIT_CODE (default 0), then runs the CHECKS file there
# (tests/e2e/E2ECheck.cpp: file contents, dump lines, screenshots against golden PNGs). Relative SCRIPT,
# CHECKS and FILES paths are taken from the calling folder; FILES are copied into the work folder first.
# PROGRAM_FOLDER copies the folder the program lies in into the work folder and starts the copy, so the
# program finds its files beside it and writes nothing into the build's own program folder.
# Texts are drawn with the platform's test font unless REAL_FONTS is given, so screenshots are the same on
# every machine. Without an X display and without xvfb-run the test is skipped. The details are in
# docs/automation.md.
set(_FERRINAX_E2E_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(ferrinax_add_e2e_test)
    cmake_parse_arguments(A "PROGRAM_FOLDER;REAL_FONTS" "NAME;PROGRAM;SCRIPT;CHECKS;SCREEN;EXIT_CODE;TIMEOUT"
                          "ARGS;ENV;FILES;LABELS" ${ARGN})
    if(NOT A_NAME OR NOT A_PROGRAM OR NOT A_SCRIPT)
        message(FATAL_ERROR "ferrinax_add_e2e_test: NAME, PROGRAM and SCRIPT are required")
    endif()
    if(A_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "ferrinax_add_e2e_test(${A_NAME}): unknown arguments ${A_UNPARSED_ARGUMENTS}")
    endif()
    if(NOT TARGET e2e_check)
        find_package(PNG REQUIRED)
        add_executable(e2e_check "${PROJECT_SOURCE_DIR}/tests/e2e/E2ECheck.cpp")
        target_link_libraries(e2e_check PRIVATE PNG::PNG)
        ferrinax_warnings(e2e_check)
    endif()
    if(NOT A_SCREEN)
        set(A_SCREEN 1024x768)
    endif()
    if(NOT DEFINED A_EXIT_CODE)
        set(A_EXIT_CODE 0)
    endif()
    if(NOT A_TIMEOUT)
        set(A_TIMEOUT 60)
    endif()
    # The driver stops the program itself after TIMEOUT and reports what it printed; ctest's own limit
    # leaves room for that and for starting a virtual display.
    math(EXPR _ctest_timeout "${A_TIMEOUT} + 30")
    if(TARGET ${A_PROGRAM})
        set(_program "$<TARGET_FILE:${A_PROGRAM}>")
    else()
        set(_program "${A_PROGRAM}")
    endif()
    set(_files)
    foreach(_f IN LISTS A_FILES)
        get_filename_component(_f "${_f}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(APPEND _files "${_f}")
    endforeach()
    get_filename_component(_script "${A_SCRIPT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set(_checks "")
    if(A_CHECKS)
        get_filename_component(_checks "${A_CHECKS}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    set(_fonts 1)
    if(A_REAL_FONTS)
        set(_fonts 0)
    endif()
    set(_copy 0)
    if(A_PROGRAM_FOLDER)
        set(_copy 1)
    endif()
    # Lists travel to the driver joined by a character no argument holds.
    string(ASCII 31 _sep)
    string(REPLACE ";" "${_sep}" _args "${A_ARGS}")
    string(REPLACE ";" "${_sep}" _env "${A_ENV}")
    string(REPLACE ";" "${_sep}" _files "${_files}")
    add_test(NAME e2e.${A_NAME}
             COMMAND "${CMAKE_COMMAND}"
                     "-DNAME=${A_NAME}"
                     "-DPROGRAM=${_program}"
                     "-DSCRIPT=${_script}"
                     "-DCHECKS=${_checks}"
                     "-DCHECKER=$<TARGET_FILE:e2e_check>"
                     "-DWORK=${PROJECT_BINARY_DIR}/e2e/${A_NAME}"
                     "-DARGS=${_args}"
                     "-DENV=${_env}"
                     "-DFILES=${_files}"
                     "-DSCREEN=${A_SCREEN}"
                     "-DEXIT_CODE=${A_EXIT_CODE}"
                     "-DTIMEOUT=${A_TIMEOUT}"
                     "-DTEST_FONT=${_fonts}"
                     "-DCOPY_FOLDER=${_copy}"
                     -P "${_FERRINAX_E2E_DIR}/E2ERun.cmake")
    set_tests_properties(e2e.${A_NAME} PROPERTIES
                         SKIP_REGULAR_EXPRESSION "e2e: skipped:"
                         TIMEOUT ${_ctest_timeout}
                         LABELS "e2e;${A_LABELS}")
endfunction()
