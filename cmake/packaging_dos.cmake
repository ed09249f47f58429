# surveyor-companion-<version>-dos.zip: the three MZ executables, as the build
# writes them beside the linked ELF files, and README.TXT.
include(${CMAKE_CURRENT_LIST_DIR}/packaging_zip.cmake)
zip_package(dos ${PROJECT_SOURCE_DIR}/doc/readme-dos.txt
  PROGRAMS ${CMAKE_BINARY_DIR}/bin/PAGINATE.EXE ${CMAKE_BINARY_DIR}/bin/TREELIST.EXE
  ${CMAKE_BINARY_DIR}/bin/SCRNSNAP.EXE)
