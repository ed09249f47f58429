# Manual pages and the package's changelog are installed gzip-compressed, the
# form Debian asks for and man reads. gzip -n leaves out the name and time
# stamp, so the compressed bytes change only with the text. Without gzip a
# file goes in as it is.
find_program(GZIP_PROGRAM gzip)

# install_gzipped(SOURCE DESTINATION NAME): SOURCE, compressed, as
# DESTINATION/NAME.gz.
function(install_gzipped source destination name)
  if(NOT GZIP_PROGRAM)
    install(FILES ${source} DESTINATION ${destination} RENAME ${name})
    return()
  endif()
  set(copy ${CMAKE_BINARY_DIR}/gzipped/${destination}/${name})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GZIP_PROGRAM} -9 -n -f ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${destination}/${name}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "gzip_${destination}_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

# install_manual_page(PAGE): PAGE is a source path ending in its section
# (doc/paginate.1); it goes to the manual directory of that section.
function(install_manual_page page)
  get_filename_component(name ${page} NAME)
  get_filename_component(extension ${page} LAST_EXT)
  string(SUBSTRING ${extension} 1 -1 section)
  install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${section} ${name})
endfunction()
