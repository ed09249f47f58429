# What the DOS build adds: each program's MZ executable beside its linked
# ELF file, and tests that run the executables in DOSBox.

# The linked program goes to elf/<target>.elf; its executable, named as DOS
# names it, to bin/<NAME>.EXE, or to the folder DIRECTORY names. STACK gives
# the program a stack of its own size in bytes (8 KiB unless given). The
# build says how full both segments are.
function(dos_executable target name)
  cmake_parse_arguments(PARSE_ARGV 2 dos "" "STACK;DIRECTORY" "")
  if(NOT dos_DIRECTORY)
    set(dos_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  set_target_properties(${target} PROPERTIES
    SUFFIX .elf
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/elf
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/platform/src/dos/runtime/dos_small_model.ld)
  if(NOT dos_STACK)
    set(dos_STACK 8192)
  endif()
  # The size comes first: the script reads it as it is read itself.
  target_link_options(${target} PRIVATE -Wl,--defsym,__stack_size=${dos_STACK}
    -Wl,-T,${PROJECT_SOURCE_DIR}/platform/src/dos/runtime/dos_small_model.ld)
  set(image ${dos_DIRECTORY}/${name})
  add_custom_command(OUTPUT ${image}
    COMMAND ${PROJECT_SOURCE_DIR}/platform/src/dos/runtime/dos_image.sh ${CMAKE_OBJCOPY} ${CMAKE_NM} $<TARGET_FILE:${target}> ${image}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/platform/src/dos/runtime/dos_image.sh
    COMMENT "Writing ${name}"
    VERBATIM)
  add_custom_target(${target}_image ALL DEPENDS ${image})
endfunction()

# Stacks from the deepest use measured in DOSBox, with room to spare:
# paginate 9,032 bytes (the engine's 8 KiB window), scrnsnap 6,496 (the
# capture buffer), treelist 1,260 in a tree eight levels deep.
dos_executable(paginate PAGINATE.EXE STACK 12288)
dos_executable(treelist TREELIST.EXE STACK 8192)
dos_executable(scrnsnap SCRNSNAP.EXE STACK 10240)

if(BUILD_TESTING)
  add_subdirectory(tests/dos)
endif()
# The speed benchmark's yardstick and tick counter (bench/paginate_dos.sh).
add_subdirectory(bench/dos)

# Every byte of paginate's pages passes through the layout of its engine,
# which is compiled for speed rather than size: in DOSBox that takes a
# paginate run over a 1 MiB listing from 41 to 29 ticks, for 7 KiB more code
# (bench/README.md). The rest of each program stays compiled for size.
set_source_files_properties(${PROJECT_SOURCE_DIR}/paginate/engine.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/paginate PROPERTIES COMPILE_OPTIONS -O2)
# The same for treelist's records, one per file listed, its walk, and the
# DOS services and file system, which a walk calls twice for every entry
# (bench/treelist_dos.sh: 67 to 51 ticks on the ordinary tree, 97 to 55 on
# 8,000 subdirectories, with the level kept in one pooled block).
set_source_files_properties(${PROJECT_SOURCE_DIR}/treelist/record.cpp ${PROJECT_SOURCE_DIR}/treelist/walk.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/treelist PROPERTIES COMPILE_OPTIONS -O2)
set_source_files_properties(${PROJECT_SOURCE_DIR}/platform/src/dos/dos_services.cpp
  ${PROJECT_SOURCE_DIR}/platform/src/dos/file_system_dos.cpp
  DIRECTORY ${PROJECT_SOURCE_DIR}/platform PROPERTIES COMPILE_OPTIONS -O2)
