// What the C++ library calls where a hosted build would throw. Without
// exceptions none of these can be caught, so each ends the run: a request
// for more than memory holds ends as an allocation that failed, with the
// program's own line; a broken precondition of the library, which the
// programs never cause, ends with a line saying so and exit code 1.

#include "runtime.h"

#include <bits/functexcept.h>
#include <cstddef>
#include <string_view>

namespace {

[[noreturn]] void library_fault(std::string_view what) {
  constexpr std::string_view kFault = "Internal error: ";
  platform::dos::write_handle(2, kFault.data(), kFault.size());
  platform::dos::write_handle(2, what.data(), what.size());
  platform::dos::write_handle(2, "\r\n", 2);
  platform::dos::exit_program(1);
}

} // namespace

// The library declares these in std and leaves their definitions to its run time.
namespace std {

void __throw_bad_alloc() { platform::dos::allocation_failed(); }
void __throw_bad_array_new_length() { platform::dos::allocation_failed(); }
void __throw_length_error(const char* /*what*/) { platform::dos::allocation_failed(); }
void __throw_logic_error(const char* what) { library_fault(what); }
void __throw_out_of_range(const char* what) { library_fault(what); }
void __throw_out_of_range_fmt(const char* what, ...) { library_fault(what); }
void __throw_invalid_argument(const char* what) { library_fault(what); }

} // namespace std

extern "C" {

// Where the library's headers would throw and cannot (a bad optional or
// variant access, an empty function called).
void abort() { library_fault("abort"); }

void __cxa_pure_virtual() { library_fault("pure virtual call"); }

void __assert_fail(const char* assertion, const char* /*file*/, unsigned int /*line*/, const char* /*function*/) {
  library_fault(assertion);
}

} // extern "C"
