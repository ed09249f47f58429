# Cross build of Windows console programs with Debian's mingw-w64.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The compilers of the posix thread model are named outright: once the win32
# model is installed too, the plain names point at it, and there std::mutex
# and std::thread do not compile.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

# Libraries and headers come from the cross sysroot only, programs from the
# host. The project adds the folder where it builds GoogleTest for Windows.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically, each program needs nothing beyond KERNEL32, msvcrt and
# ntdll, which every process has loaded.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Tests, and the listing of the tests in each test program, run under Wine.
cmake_path(SET wine_run NORMALIZE ${CMAKE_CURRENT_LIST_DIR}/../tests/support/launchers/wine_run.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${wine_run})
