# A Debian package and a .tar.gz of the same files (the three programs, their
# manual pages and the copyright file). The Debian package installs under
# /usr; the archive holds bin/ and share/ below one top folder.

# Lines of at most 80 columns, as a package description wants them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Three small command-line programs that the SURVEYOR application starts to"
  "turn the objects of other applications into printable text:"
  "paginate formats a text file into 63-line pages of 80 columns, treelist"
  "lists the files of a directory or a tree as comma-separated records, and"
  "scrnsnap copies rectangles of the text console as plain text.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/doc/copyright)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ runtime the programs link, as dpkg-shlibdeps finds it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Folders 0755 and files 0644 or 0755 whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(package_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/doc/copyright DESTINATION ${package_doc})
install_gzipped(${PROJECT_SOURCE_DIR}/doc/changelog ${package_doc} changelog.Debian)
