# zip_package(SYSTEM README [TARGETS target...] [PROGRAMS file...]): the
# package of a system whose users copy programs by hand,
# surveyor-companion-<version>-SYSTEM.zip. It holds the programs (built
# targets, stripped when CPACK_STRIP_FILES is on, or files the build writes)
# and README (a text of doc/, written out in CR LF as README.TXT, with
# @PROJECT_VERSION@ filled in) side by side at its top, with no folder around
# them: a user copies them into SURVEYOR's directory or one on the PATH, and
# on MS-DOS a folder name of the package's length would not even survive
# unpacking. Only these files go in: the package installs a component of its
# own, not the manual pages and programs of `cmake --install`.
macro(zip_package system readme)
  cmake_parse_arguments(zip "" "" "TARGETS;PROGRAMS" ${ARGN})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${system})
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};zip_package;/")
  if(zip_TARGETS)
    install(TARGETS ${zip_TARGETS} RUNTIME DESTINATION . COMPONENT zip_package)
  endif()
  if(zip_PROGRAMS)
    install(PROGRAMS ${zip_PROGRAMS} DESTINATION . COMPONENT zip_package)
  endif()
  configure_file(${readme} ${CMAKE_BINARY_DIR}/zip_package/README.TXT @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/zip_package/README.TXT DESTINATION . COMPONENT zip_package)
endmacro()
