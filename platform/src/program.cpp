#include "platform/program.h"

#include "args.h"
#include "console.h"
#include "platform/cleanup.h"
#include "process_start.h"

#include <new>

namespace platform {

int run_main(int argc, const char* const* argv, ProgramRun run, std::string_view out_of_memory_line,
             std::size_t output_buffer_size) {
  // Before anything is allocated, the copies of the arguments and the stream
  // buffers included: an allocation that fails anywhere ends the run where
  // it stands, the output discarded while still locked and the program's one
  // line written, with no exception to unwind (throwing one needs memory too).
  set_out_of_memory_line(out_of_memory_line);
  std::set_new_handler(fail_out_of_memory);
  prepare_process();
  TextWriter out(standard_output(), TextWriter::Buffering::kBuffered, output_buffer_size);
  TextWriter err(standard_error(), TextWriter::Buffering::kUnbuffered);
  Io io{out, err, host_file_system()};
  int code = run(process_arguments(argc, argv), io);
  out.flush();
  return code;
}

} // namespace platform
