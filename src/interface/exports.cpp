// The C entry points. On Windows VORPA_WCHAR is wchar_t, which has the same
// UTF-16 layout as char16_t there.
#define VORPA_BUILDING_LIBRARY 1
#include "vorpa.h"

#include "interface/operations.h"

namespace {

const char16_t* Wide(const VORPA_WCHAR* text) { return reinterpret_cast<const char16_t*>(text); }

}  // namespace

extern "C" {

VORPA_API int32_t VORPA_CALL CompressFile(const VORPA_WCHAR* path) {
  return vorpa::RunCompressFile(Wide(path));
}

VORPA_API int32_t VORPA_CALL UncompressFile(const VORPA_WCHAR* path) {
  return vorpa::RunUncompressFile(Wide(path));
}

VORPA_API int32_t VORPA_CALL CompressTarBZip(const VORPA_WCHAR* folder, const VORPA_WCHAR* target,
                                             uint32_t recurse) {
  return vorpa::RunCompressTarBZip(Wide(folder), Wide(target), recurse);
}

VORPA_API int32_t VORPA_CALL UncompressTarBZip(const VORPA_WCHAR* archive,
                                               const VORPA_WCHAR* folder) {
  return vorpa::RunUncompressTarBZip(Wide(archive), Wide(folder));
}

}  // extern "C"
