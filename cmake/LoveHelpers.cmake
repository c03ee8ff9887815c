# love_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, registered with CTest by gtest_discover_tests. A parameterised
# test's CTest name ends in the name its suite's generator gives the case, never in the printed
# parameter (raw bytes, pointers among them), so that every build lists the same names.
include(GoogleTest)
function(love_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
