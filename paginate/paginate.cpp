#include "paginate.h"

#include "engine.h"
#include "header.h"
#include "messages.h"
#include "object_codes.h"
#include "platform/decimal.h"

#include <optional>
#include <string_view>

namespace paginate {

namespace {

using platform::fail;

// An encrypted script begins with a byte below 10 or above 127; a plain one
// with a letter, a digit, a space or an empty line. The byte looked at stays
// in the input.
bool looks_encrypted(platform::TextReader& input) {
  int c = input.peek();
  return c != platform::TextReader::kEnd && (c < 10 || c > 127);
}

} // namespace

int run(const platform::Arguments& arguments, platform::Io& io) {
  if (arguments.empty()) {
    io.err.write(usage_text());
    return platform::kExitSuccess;
  }
  if (arguments.size() < 2 || arguments.size() > 3) {
    return fail(io, kInvalidArgumentCount);
  }
  int object_code = platform::decimal_value(arguments[0]);
  if (!is_valid_object_code(object_code)) {
    return fail(io, kInvalidObjectCode);
  }
  const std::string& file_name = arguments[1];
  auto file = io.fs.open_read(file_name);
  if (!file) {
    return fail(io, kCannotOpenInput);
  }
  // Pages written into the file they are read from would be read again, and
  // their pages again, until the disk is full.
  if (std::optional<platform::FileId> output = io.fs.standard_output_file(); output && *output == file->id()) {
    return fail(io, kOutputIsInput);
  }
  std::string_view description = arguments.size() == 3 ? std::string_view(arguments[2]) : std::string_view();

  platform::TextReader input(*file);
  if (is_script(object_code) && looks_encrypted(input)) {
    return fail(io, kFileEncrypted);
  }
  if (input.failed()) {
    return fail(io, kCannotReadInput);
  }

  PageHeader header(object_code, file_name, description, file->date(), io.fs.style());
  paginate_text(input, header, numbers_lines(object_code), io.out);

  // Pages cut short by a read error are not a result, and neither are pages
  // that never reached the output: a file system may tell only at the close
  // that it could not keep them.
  if (input.failed()) {
    io.out.flush();
    return fail(io, kCannotReadInput);
  }
  if (!io.out.close()) {
    return fail(io, kCannotWriteOutput);
  }
  return platform::kExitSuccess;
}

} // namespace paginate
