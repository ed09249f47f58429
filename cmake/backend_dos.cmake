# What the DOS build adds: each program's MZ executable beside its linked
# ELF file, and tests that run the executables in DOSBox.

# The linked program goes to elf/<target>.elf; its executable, named as DOS
# names it, to bin/<NAME>.EXE. The build says how full both segments are.
function(dos_executable target name)
  set_target_properties(${target} PROPERTIES
    SUFFIX .elf
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/elf
    LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/dos_small_model.ld)
  set(image ${CMAKE_BINARY_DIR}/bin/${name})
  add_custom_command(OUTPUT ${image}
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/dos_image.sh ${CMAKE_OBJCOPY} ${CMAKE_NM} $<TARGET_FILE:${target}> ${image}
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/dos_image.sh
    COMMENT "Writing ${name}"
    VERBATIM)
  add_custom_target(${target}_image ALL DEPENDS ${image})
endfunction()

dos_executable(paginate PAGINATE.EXE)
dos_executable(treelist TREELIST.EXE)
dos_executable(scrnsnap SCRNSNAP.EXE)

if(BUILD_TESTING)
  add_subdirectory(tests/dos)
endif()
