# The Windows build's tests: GoogleTest from Debian's googletest sources, compiled by the
# cross compiler; each test binary is one CTest test, started under Wine by ctest (one Wine
# process per binary rather than per test keeps the stage short).
set(SJ_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${SJ_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# sj_test(NAME LIBS... SOURCES...): one GoogleTest binary, one CTest test, run under LC_ALL=C
# as on Linux (Wine passes the environment on).
function(sj_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  target_compile_definitions(${name} PRIVATE
    SJ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SJ_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "LC_ALL=C")
endfunction()

sj_test(record_converter_test LIBS conversion SOURCES record_converter_test.cpp)
sj_test(grep_test LIBS grep SOURCES grep_test.cpp)
sj_test(grep_fast_test LIBS grep SOURCES grep_fast_test.cpp)
target_compile_definitions(grep_fast_test PRIVATE SJ_DIFF_DEFAULT_CASES=300)
sj_test(regex_limits_test LIBS grep sjrecommands SOURCES regex_limits_test.cpp)
sj_test(presenter_test LIBS presenter SOURCES presenter_test.cpp)
