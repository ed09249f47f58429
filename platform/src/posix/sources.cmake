# The POSIX backend (Linux).
target_sources(platform PRIVATE
  src/posix/background_call.cpp
  src/posix/buffer_sizes_posix.cpp
  src/posix/console_posix.cpp
  src/posix/decimal_posix.cpp
  src/posix/directory_name.cpp
  src/posix/ending_signals.cpp
  src/posix/environment_posix.cpp
  src/posix/fd_stream.cpp
  src/posix/file_system_posix.cpp
  src/posix/process_arguments_posix.cpp
  src/posix/process_posix.cpp
  src/posix/screen_posix.cpp
)
# Standard output is written by a second thread (background_call.cpp).
find_package(Threads REQUIRED)
target_link_libraries(platform PRIVATE Threads::Threads)
