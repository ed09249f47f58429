# Real-mode MS-DOS programs for an 80386 or later, compiled by the host's g++
# in 16-bit mode and linked by GNU ld into small-model MZ executables:
#   cmake -S . -B build-dos -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/dos-386.cmake
# Debian: g++-multilib (the 32-bit headers that -m16 compiles against), and
# dosbox for the tests.
#
# There is no C library and no C++ run time for this target: the project's
# own (platform/src/dos/runtime) gives what the compiler and the C++ library
# call. Code is 32-bit code with operand and address prefixes, which is why
# an 80386 is the least processor.
set(CMAKE_SYSTEM_NAME DOS)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)

# The compiler check links no program: there is none without the run time.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# The platform layer's backend for this system, platform/src/dos.
set(PLATFORM_BACKEND dos)

# Nothing is unwound and nothing is thrown: allocation failures and library
# faults end the run where they happen. Stack slots of 4 bytes, as the
# start-up code leaves the stack; no code that a 16-bit stack cannot hold
# (stack protector, control-flow marks, position independence). The
# compiler keeps its builtins, which -ffreestanding alone takes away: a copy
# of a fixed size is then a few moves, not a call of memcpy, and the run
# time's memory functions are the standard ones.
set(CMAKE_CXX_FLAGS_INIT
  "-m16 -march=i386 -ffreestanding -fbuiltin -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables -fno-pic -fno-pie -fno-stack-protector -fcf-protection=none -fno-threadsafe-statics -ffunction-sections -fdata-sections -mpreferred-stack-boundary=2 -mincoming-stack-boundary=2")
# Smallest code in every configuration: each program must fit one 64 KiB
# code segment. Set as cache entries, since CMake adds its own -O level to
# the _INIT values of a configuration.
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "Flags of Release builds")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Os -DNDEBUG" CACHE STRING "Flags of MinSizeRel builds")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-Os -g -DNDEBUG" CACHE STRING "Flags of RelWithDebInfo builds")
set(CMAKE_CXX_FLAGS_DEBUG "-Os -g" CACHE STRING "Flags of Debug builds")
# Only the host's tools run here; nothing is looked up in a target root.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Linked with no system library; the entry point is pulled from the platform
# library, where the start-up code lives. Each program is laid out by the
# project's own script into one code and one data segment of at most 64 KiB
# each (platform/src/dos/runtime/dos_small_model.ld, given per program with
# its stack size by cmake/backend_dos.cmake), which places every section
# itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT
  "-nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,-u,_start -Wl,--orphan-handling=error")

# GoogleTest and the test doubles need a C library: the tests of this build
# run the programs themselves in DOSBox (cmake/backend_dos.cmake).
set(PLATFORM_UNIT_TESTS OFF)
