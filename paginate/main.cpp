#include "messages.h"
#include "paginate.h"

int main(int argc, char** argv) {
  return platform::run_main(argc, argv, paginate::run, paginate::kOutOfMemory, platform::bulk_output_buffer_size());
}
