// The C++ run-time's failure reports, made small for the shipped files.
//
// Neither deliverable catches a C++ exception: every allocation whose failure matters uses
// nothrow new and reports the failure itself, and the COM entry points are noexcept. So the
// run-time's own ways of reporting a failure all end the process, as an uncaught exception
// would: the verbose terminate handler (which pulls in the symbol demangler to name the
// exception) and the container, string and allocation failures (which pull in the exception
// classes and, through them, a second string implementation) become a plain abort. The set
// below is the whole of what the run-time defines for them, so that none of its own
// definitions is linked. Linked into setup.exe and Vanu.dll only; the test programs keep the
// run-time's own reports.
#include <bits/functexcept.h>

#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
}  // namespace std
