# Run by CPack once it has staged a package's files: every file and folder
# staged is dated to the release (CPACK_RELEASE_TIME, UTC), and
# SOURCE_DATE_EPOCH, which the archive writer reads, is set to that time too,
# since it would otherwise record each file's access and change times, which
# staging renews. The archive then has the same bytes whenever it is built.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
if(NOT staged)
  return()
endif()
execute_process(COMMAND touch -h -d "${CPACK_RELEASE_TIME} UTC" ${staged} COMMAND_ERROR_IS_FATAL ANY)
list(GET staged 0 first)
file(TIMESTAMP "${first}" epoch "%s" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
