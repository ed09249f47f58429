# The MS-DOS backend: the run time that a DOS program without a C library
# needs (runtime/), and the services through INT 21h and INT 10h.
target_sources(platform PRIVATE
  src/dos/runtime/arena.cpp
  src/dos/runtime/bit_counts.cpp
  src/dos/runtime/library_faults.cpp
  src/dos/runtime/long_division.cpp
  src/dos/runtime/memory_functions.cpp
  src/dos/runtime/start.cpp
  src/dos/buffer_sizes_dos.cpp
  src/dos/console_dos.cpp
  src/dos/decimal_dos.cpp
  src/dos/dos_forms.cpp
  src/dos/dos_services.cpp
  src/dos/environment_dos.cpp
  src/dos/file_system_dos.cpp
  src/dos/handle_io.cpp
  src/dos/kept_directories.cpp
  src/dos/process_arguments_dos.cpp
  src/dos/process_dos.cpp
  src/dos/screen_dos.cpp
)
# The memory functions must not be compiled back into calls of themselves.
set_source_files_properties(src/dos/runtime/memory_functions.cpp PROPERTIES
  COMPILE_OPTIONS -fno-tree-loop-distribute-patterns)
