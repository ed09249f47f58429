/* A real-mode MS-DOS program in the small model, written as an MZ executable
 * whose 32-byte header this script lays down itself: code at offset 0 of CS,
 * everything else (constants, initialised data, zeroed data, the allocation
 * arena and the stack) in one segment that DS, ES and SS share. The image
 * holds no segment fix-ups, so DOS loads it as it lies.
 *
 * The data segment is always a whole 64 KiB: the stack sits at its top, the
 * arena takes what the data and the stack leave. Offset 0 of it holds
 * nothing, so that a null pointer never points at an object.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* __stack_size has no default here: each program states its own with
 * -Wl,--defsym,__stack_size=N before this script on the command line, and
 * dos_executable (cmake/backend_dos.cmake) gives the default. */

/* Compiled code addresses the stack through all of ESP, so the stack pointer
 * starts below the end of the segment rather than wrapping at it. */
__stack_top = 0xFFF0;

SECTIONS
{
  .mz_header 0 : AT(0)
  {
    SHORT(0x5A4D)                                     /* "MZ" */
    SHORT(__file_size % 512)                          /* bytes in the last page */
    SHORT((__file_size + 511) / 512)                  /* pages of 512 bytes */
    SHORT(0)                                          /* fix-ups */
    SHORT(2)                                          /* header paragraphs */
    SHORT(__extra_paragraphs)                         /* memory needed beyond the image */
    SHORT(0xFFFF)                                     /* memory wanted: all, given back at start */
    SHORT(__code_paragraphs)                          /* SS, relative to the image */
    SHORT(__stack_top)                                /* SP */
    SHORT(0)                                          /* checksum, unused */
    SHORT(_start)                                     /* IP */
    SHORT(0)                                          /* CS, relative to the image */
    SHORT(0x1C)                                       /* where the (empty) fix-up table would be */
    SHORT(0)                                          /* overlay number */
    . = 32;
  }

  .text 0 : AT(32)
  {
    KEEP(*(.text.dos_entry))
    *(.text.unlikely .text.unlikely.*)
    *(.text.startup .text.startup.*)
    *(.text .text.*)
  }
  __code_size = SIZEOF(.text);
  __code_paragraphs = (__code_size + 15) / 16;

  .data 0 : AT(32 + __code_paragraphs * 16)
  {
    LONG(0) LONG(0) LONG(0) LONG(0)                   /* the null pointer's place */
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    *(.data.rel.ro .data.rel.ro.*)
    *(.data .data.*)
    . = ALIGN(16);
  }
  __file_data_size = SIZEOF(.data);
  __file_size = 32 + __code_paragraphs * 16 + __file_data_size;

  .bss (NOLOAD) :
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  __arena_start = __bss_end;
  __arena_end = (__stack_top - __stack_size) & ~15;
  __data_size = __bss_end;

  /* DOS gives the image and then these paragraphs: together one segment of
   * code and a whole 64 KiB segment of data. */
  __extra_paragraphs = 0x1000 - __file_data_size / 16;

  ASSERT(__code_size <= 0x10000, "code over 64 KiB: it must fit one segment")
  /* Below 4 KiB of arena the program could not hold its own buffers. */
  ASSERT(__arena_end >= __arena_start + 0x1000,
         "data, arena and stack over 64 KiB: they must fit one segment")

  /* Debugging information stays in the ELF file; objcopy leaves it out. */
  .debug_abbrev 0 : { *(.debug_abbrev) }
  .debug_aranges 0 : { *(.debug_aranges) }
  .debug_frame 0 : { *(.debug_frame) }
  .debug_info 0 : { *(.debug_info) }
  .debug_line 0 : { *(.debug_line) }
  .debug_line_str 0 : { *(.debug_line_str) }
  .debug_loc 0 : { *(.debug_loc) }
  .debug_loclists 0 : { *(.debug_loclists) }
  .debug_ranges 0 : { *(.debug_ranges) }
  .debug_rnglists 0 : { *(.debug_rnglists) }
  .debug_str 0 : { *(.debug_str) }
  .debug_macro 0 : { *(.debug_macro) }

  /* Every other section is named above; the build refuses one that is not
   * (--orphan-handling=error), so nothing lands outside the two segments. */
  /DISCARD/ :
  {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.gnu.hash) *(.dynsym) *(.dynstr)
    *(.got .got.plt .igot.plt .plt .iplt .rel.* .rela.*)
  }
}
