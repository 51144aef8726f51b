// The C++ library's own terminate handler names the uncaught exception's type on standard error,
// and for that links its whole demangler into the program (45 KB); a windowed program has no
// standard error to show it on. Defined here, the library's handler is never linked in.

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
