#include "paginate.h"

int main(int argc, char** argv) {
  return platform::run_main(argc, argv, paginate::run, platform::bulk_output_buffer_size());
}
