# The Windows build's tests: GoogleTest from Debian's googletest sources, compiled by the cross
# compiler; each test binary is one CTest test, started under Wine by ctest (one Wine process
# per binary rather than per test keeps the stage short). scripts/test runs them with WINEPREFIX
# set to the prefix it keeps in build-windows/wine.
#
# Each program is built from its portable NAME_test.cpp (the same file as on Linux) and, where
# Windows has behaviour of its own worth a test, NAME_windows_test.cpp; the POSIX-only cases of
# NAME_posix_test.cpp stay out. The tools themselves are compared with the Linux ones by
# tests/windows_tools_test.sh.
set(SJ_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
add_subdirectory(${SJ_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# sj_test(NAME LIBS... SOURCES...): one GoogleTest binary, one CTest test. The tests run as on a
# Japanese Windows: Wine takes the ANSI code page 932 from LANG=ja_JP.UTF-8, and LC_MESSAGES=C
# keeps the messages English as the expectations are written (LC_ALL=C would give Wine code page
# 1252 instead).
function(sj_test name)
  cmake_parse_arguments(T "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  target_compile_definitions(${name} PRIVATE
    SJ_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SJ_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION
    "LC_ALL=unset:;LANG=set:ja_JP.UTF-8;LC_MESSAGES=set:C")
endfunction()

sj_test(platform_test LIBS platform SOURCES platform_test.cpp platform_windows_test.cpp)
sj_test(folder_walk_test LIBS platform SOURCES folder_walk_test.cpp folder_walk_windows_test.cpp)
sj_test(txtfile_test LIBS grep SOURCES txtfile_test.cpp)
sj_test(record_converter_test LIBS conversion SOURCES record_converter_test.cpp)
sj_test(day_folder_test LIBS conversion SOURCES day_folder_test.cpp day_folder_windows_test.cpp)
sj_test(regex_front_test LIBS sjrecommands SOURCES regex_front_test.cpp)
sj_test(regex_automata_test LIBS sjrecommands SOURCES regex_automata_test.cpp)
sj_test(regex_preprocessor_test LIBS sjrecommands grep SOURCES regex_preprocessor_test.cpp)
sj_test(regex_limits_test LIBS grep sjrecommands SOURCES regex_limits_test.cpp)
sj_test(grep_test LIBS grep SOURCES grep_test.cpp)
sj_test(regex_options_test LIBS grep SOURCES regex_options_test.cpp)
sj_test(regex_syntax_test LIBS grep SOURCES regex_syntax_test.cpp)
sj_test(grep_fast_test LIBS grep SOURCES grep_fast_test.cpp grep_fast_byte_loops_test.cpp
  grep_fast_lines_test.cpp grep_fast_contract_test.cpp grep_fast_lazy_test.cpp)
target_compile_definitions(grep_fast_test PRIVATE SJ_DIFF_DEFAULT_CASES=300)
sj_test(conversion_run_test LIBS conversion SOURCES conversion_run_test.cpp)
sj_test(out_of_memory_test LIBS conversion SOURCES out_of_memory_test.cpp)
sj_test(untaken_lines_test LIBS conversion SOURCES untaken_lines_test.cpp)
sj_test(all_years_test LIBS conversion SOURCES all_years_test.cpp)
sj_test(utf8_detector_test LIBS grep SOURCES utf8_detector_test.cpp)
sj_test(existing_day_files_test LIBS presenter SOURCES existing_day_files_test.cpp)
sj_test(pattern_error_test LIBS grep patternerror SOURCES pattern_error_test.cpp)
sj_test(file_walker_test LIBS sjgrepcore SOURCES file_walker_test.cpp)
sj_test(glob_match_test LIBS sjgrepcore SOURCES glob_match_test.cpp)
sj_test(sjgrep_arguments_test LIBS sjgrepcore SOURCES sjgrep_arguments_test.cpp)
sj_test(utf8_input_test LIBS grep SOURCES utf8_input_test.cpp)
sj_test(encodings_test LIBS grep SOURCES encodings_test.cpp)
sj_test(presenter_test LIBS presenter SOURCES presenter_test.cpp)
