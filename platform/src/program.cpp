#include "platform/program.h"

#include "platform/args.h"
#include "platform/console.h"
#include "process_start.h"

namespace platform {

int run_main(int argc, const char* const* argv, ProgramRun run, std::size_t output_buffer_size) {
  prepare_process();
  TextWriter out(standard_output(), TextWriter::Buffering::kBuffered, output_buffer_size);
  TextWriter err(standard_error(), TextWriter::Buffering::kUnbuffered);
  Io io{out, err, host_file_system()};
  int code = run(process_arguments(argc, argv), io);
  out.flush();
  return code;
}

} // namespace platform
