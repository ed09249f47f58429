# add_program(NAME SOURCE...)
# One of the programs of cmake/programs.txt, declared in its folder: its
# logic, SOURCE..., as the library NAME_lib that the tests and fuzz targets
# link, and the program NAME from main.cpp over it, installed with its
# manual page doc/NAME.1.
function(add_program name)
  add_library(${name}_lib STATIC ${ARGN})
  target_include_directories(${name}_lib PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name}_lib PUBLIC platform project_settings)

  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${name}_lib)

  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install_manual_page(${PROJECT_SOURCE_DIR}/doc/${name}.1)
endfunction()
