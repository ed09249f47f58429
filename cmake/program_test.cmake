# add_program_test(NAME SOURCE... PROGRAM program [LIBRARIES lib...] [PROPERTIES prop value...])
# A GoogleTest program that starts the built `program` as a child: it finds
# the program through the environment setting of its upper-case name and the
# program's fixtures (tests/<program>/fixtures) through the definition of
# that name with _FIXTURES, is built after it, and gives each of its tests
# the properties named.
function(add_program_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PROGRAM" "LIBRARIES;PROPERTIES")
  string(TOUPPER ${arg_PROGRAM} variable)
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} platform_testing test_support GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ${variable}_FIXTURES="${PROJECT_SOURCE_DIR}/tests/${arg_PROGRAM}/fixtures")
  add_dependencies(${name} ${arg_PROGRAM})
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "${variable}=$<TARGET_FILE:${arg_PROGRAM}>" ${arg_PROPERTIES})
endfunction()
