# Common compile settings for every target of the project.
function(tallyvane_configure_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(TALLYVANE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    target_compile_definitions(${target} PRIVATE QT_USE_QSTRINGBUILDER)
endfunction()

# Every source and header in the current folder and below, less those whose path matches EXCLUDE.
function(tallyvane_collect_sources out)
    cmake_parse_arguments(ARG "" "EXCLUDE" "" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# A layer library built from every source file in its folder (and below).
function(tallyvane_add_layer target)
    cmake_parse_arguments(ARG "" "EXCLUDE" "LINKS" ${ARGN})
    tallyvane_collect_sources(sources EXCLUDE "${ARG_EXCLUDE}")
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    tallyvane_configure_target(${target})
endfunction()

# One test executable per tests/ folder, discovered by CTest, less the sources whose path matches EXCLUDE; ARGS are
# passed to every test it runs.
function(tallyvane_add_test_folder target)
    cmake_parse_arguments(ARG "" "EXCLUDE" "LINKS;ARGS" ${ARGN})
    tallyvane_collect_sources(sources EXCLUDE "${ARG_EXCLUDE}")
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_link_libraries(${target} PRIVATE tallyvane_testmain ${ARG_LINKS} GTest::gtest GTest::gmock)
    tallyvane_configure_target(${target})
    gtest_discover_tests(${target}
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        DISCOVERY_TIMEOUT 120
        EXTRA_ARGS ${ARG_ARGS}
        PROPERTIES TIMEOUT 300)
endfunction()
