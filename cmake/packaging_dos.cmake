# surveyor-companion-<version>-dos.zip: the three MZ executables, as the build
# writes them beside the linked ELF files, and README.TXT.
include(${CMAKE_CURRENT_LIST_DIR}/packaging_zip.cmake)
set(dos_programs ${CMAKE_BINARY_DIR}/bin/PAGINATE.EXE ${CMAKE_BINARY_DIR}/bin/TREELIST.EXE
  ${CMAKE_BINARY_DIR}/bin/SCRNSNAP.EXE)
zip_package(dos ${PROJECT_SOURCE_DIR}/doc/readme-dos.txt PROGRAMS ${dos_programs})

# SURVCOMP.ZIP beside it: the same programs in the layout that FreeDOS's
# package tools install from, every name 8.3 and upper case:
#   APPINFO\SURVCOMP.LSM      the package's entry (LSM version 3)
#   BIN\*.EXE                 the programs
#   DOC\SURVCOMP\README.TXT   the plain zip's text, LICENSE.TXT the licence
#   SOURCE\SURVCOMP\SOURCES.ZIP  the sources the programs were built from
# CPack gives an archive's extension in lower case, SURVCOMP.zip, which is
# the same name to DOS. Each zip is a component archive of its own. Every file and folder in both
# is dated to the release and has fixed permissions, so that a package built
# twice from the same sources has the same bytes.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_ZIP_PACKAGE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_ARCHIVE_FREEDOS_FILE_NAME SURVCOMP)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
set(CPACK_COMPONENTS_ALL zip_package freedos)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_RELEASE_TIME "${PACKAGE_RELEASE_DATE} ${PACKAGE_RELEASE_TIME}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_fixed_dates.cmake)

set(freedos ${CMAKE_BINARY_DIR}/freedos)
set(FREEDOS_TITLE "${CPACK_PACKAGE_VENDOR}")
set(FREEDOS_DESCRIPTION "Text printouts of Paradox objects for the Paradox application SURVEYOR")
# The licence as a file of its own: the Expat text of the copyright file,
# below the line that names its holders.
file(STRINGS ${PROJECT_SOURCE_DIR}/doc/copyright copyright_lines)
set(licence "")
set(in_licence OFF)
foreach(line IN LISTS copyright_lines)
  if(line MATCHES "^Copyright: (.*)$" AND NOT FREEDOS_AUTHOR)
    string(APPEND licence "Copyright (c) ${CMAKE_MATCH_1}\n\n")
    string(REGEX REPLACE "^[0-9]+ " "" FREEDOS_AUTHOR "${CMAKE_MATCH_1}")
  elseif(line STREQUAL "License: Expat")
    set(in_licence ON)
  elseif(in_licence AND line MATCHES "^ (.*)$")
    if(CMAKE_MATCH_1 STREQUAL ".")
      string(APPEND licence "\n")
    else()
      string(APPEND licence "${CMAKE_MATCH_1}\n")
    endif()
  elseif(in_licence)
    set(in_licence OFF)
  endif()
endforeach()
if(NOT FREEDOS_AUTHOR OR NOT licence MATCHES "Permission is hereby granted")
  message(FATAL_ERROR "doc/copyright names no holder or holds no Expat licence text")
endif()
file(CONFIGURE OUTPUT ${freedos}/LICENSE.TXT CONTENT "${licence}" @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/doc/survcomp.lsm ${freedos}/SURVCOMP.LSM @ONLY NEWLINE_STYLE CRLF)
install(FILES ${freedos}/SURVCOMP.LSM DESTINATION APPINFO COMPONENT freedos)
install(PROGRAMS ${dos_programs} DESTINATION BIN COMPONENT freedos)
install(FILES ${CMAKE_BINARY_DIR}/zip_package/README.TXT ${freedos}/LICENSE.TXT DESTINATION DOC/SURVCOMP
  COMPONENT freedos)

# The sources, made when the package is: from git when the source folder is a
# checkout (the committed tree), otherwise from the files below the source
# folder that the build itself does not write.
find_package(Git QUIET)
install(CODE "
  set(SOURCES_GIT \"${GIT_EXECUTABLE}\")
  set(SOURCES_TREE \"${PROJECT_SOURCE_DIR}\")
  set(SOURCES_BUILD \"${CMAKE_BINARY_DIR}\")
  set(SOURCES_PREFIX \"${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}/\")
  set(SOURCES_TIME \"${PACKAGE_RELEASE_DATE} ${PACKAGE_RELEASE_TIME}\")
  set(SOURCES_ZIP \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/SOURCE/SURVCOMP/SOURCES.ZIP\")
  include(\"${CMAKE_CURRENT_LIST_DIR}/package_sources.cmake\")
" COMPONENT freedos)
