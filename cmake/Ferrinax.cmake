# Build helpers shared by every folder of the tree.

# Our own code builds with warnings as errors. Floating-point expressions are kept exactly as written
# (no fused multiply-add), so results are the same on every machine.
function(ferrinax_warnings target)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        return()
    endif()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -ffp-contract=off)
endfunction()

# ferrinax_library(NAME [SHARED] DIRS dir... [DEPS target...] [PUBLIC_DEPS target...])
# A library over every .cpp file of the given folders (relative to the current source folder). A library
# whose folders hold no source yet is an interface target, so dependants link to it all the same.
function(ferrinax_library name)
    cmake_parse_arguments(A "SHARED" "" "DIRS;DEPS;PUBLIC_DEPS" ${ARGN})
    set(_sources)
    foreach(_dir IN LISTS A_DIRS)
        file(GLOB _found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.cpp"
             "${CMAKE_CURRENT_SOURCE_DIR}/${_dir}/*.c")
        list(APPEND _sources ${_found})
    endforeach()
    if(_sources)
        if(A_SHARED)
            add_library(${name} SHARED ${_sources})
        else()
            add_library(${name} STATIC ${_sources})
        endif()
        target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
        ferrinax_warnings(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${name} INTERFACE ${A_PUBLIC_DEPS} ${A_DEPS})
    endif()
endfunction()

# Places a program or a shared library in the program folder.
function(ferrinax_program target)
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY "${FERRINAX_BIN_DIR}"
        LIBRARY_OUTPUT_DIRECTORY "${FERRINAX_BIN_DIR}")
endfunction()

# ferrinax_gtest(NAME [SOURCES file...] LIBS target...)
# One GoogleTest executable over the given sources (default: every .cpp of the current folder). Each test
# is a ctest test named after its suite and case.
function(ferrinax_gtest name)
    cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT A_SOURCES)
        file(GLOB A_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    endif()
    if(NOT A_SOURCES)
        return()
    endif()
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    ferrinax_warnings(${name})
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ENVIRONMENT "FERRINAX_BIN_DIR=${FERRINAX_BIN_DIR}"
                         ENVIRONMENT_MODIFICATION "PLATFORM_DISPLAY=set:headless")
endfunction()

# ferrinax_fuzz(NAME SOURCE file LIBS target... [CORPUS dir])
# A libFuzzer target. In the fuzz build it links libFuzzer and belongs to `fuzz_targets`, which the fuzz
# build preset builds (and nothing else); in every other build it links a small driver that feeds it each
# file of its seed corpus, run as an ordinary test.
if(FERRINAX_FUZZ AND NOT TARGET fuzz_targets)
    add_custom_target(fuzz_targets)
endif()
function(ferrinax_fuzz name)
    cmake_parse_arguments(A "" "SOURCE;CORPUS" "LIBS" ${ARGN})
    if(NOT A_CORPUS)
        set(A_CORPUS "${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${name}")
    endif()
    add_executable(${name} ${A_SOURCE})
    target_link_libraries(${name} PRIVATE ${A_LIBS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
    ferrinax_warnings(${name})
    if(FERRINAX_FUZZ)
        target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzz_targets ${name})
    else()
        target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fuzz/seed_driver.cpp")
        add_test(NAME fuzz_seeds.${name} COMMAND ${name} "${A_CORPUS}")
    endif()
endfunction()

# ferrinax_resources(target MANIFEST file): the resource compiler (tools/rescomp).
include("${CMAKE_CURRENT_LIST_DIR}/Resources.cmake")

# ferrinax_add_e2e_test(NAME ... PROGRAM ... SCRIPT ... [CHECKS ...]): a real program under Xvfb.
include("${CMAKE_CURRENT_LIST_DIR}/E2E.cmake")
