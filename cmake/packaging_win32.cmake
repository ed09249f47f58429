# surveyor-companion-<version>-win64.zip: the three console programs, linked
# statically (they need nothing beyond Windows itself) and stripped, and
# README.TXT.
include(${CMAKE_CURRENT_LIST_DIR}/packaging_zip.cmake)
set(CPACK_STRIP_FILES ON)
zip_package(win64 ${PROJECT_SOURCE_DIR}/doc/readme-win64.txt TARGETS ${PROGRAMS})
