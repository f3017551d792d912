// A libbz2 built without standard I/O leaves the report of a failed internal
// consistency check to its user. Such a check fails only when the library's
// own state is corrupt; nothing it computes can be trusted any more, and
// its stdio build ends the process too.
#include <bzlib.h>

#include <cstdlib>

extern "C" void bz_internal_error(int) { std::abort(); }
