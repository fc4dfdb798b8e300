// The handler the C++ runtime calls when an exception escapes. The runtime's
// own handler prints the exception's demangled type name to a console that
// this windowed program never has, and brings the whole name demangler with
// it (about 46 KB of every download). Defined here, linked ahead of the
// runtime library, it replaces that one: the program ends as it would after
// printing.
#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
