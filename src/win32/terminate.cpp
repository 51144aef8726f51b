// The C++ library's own terminate handler names the uncaught exception's type on standard error,
// and for that links its whole demangler into the program (45 KB); a windowed program has no
// standard error to show it on. Defined here, the library's handler is never linked in.
//
// The same for the library's throws of its own errors (a length past max_size(), a mutex that
// cannot be locked): the program catches no exception, so each of them ends in terminate and
// abort as it is. Their own definitions would bring the exceptions' texts as copy-on-write
// strings and the system's error categories (about 60 KB) for a message nobody reads. And for
// memory that cannot be had: with no new handler set, the library's operator new throws
// bad_alloc into terminate, and brings in the whole of throwing and unwinding for it.

#include <bits/functexcept.h>  // IWYU pragma: keep

#include <cstddef>
#include <cstdlib>
#include <new>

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
void __throw_system_error(int) { std::abort(); }
void __throw_bad_function_call() { std::abort(); }

}  // namespace std

void* operator new(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) std::abort();
  return memory;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}
