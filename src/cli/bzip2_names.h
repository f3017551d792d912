// The names bzip2 gives outputs: FILE.bz2 when compressing; when
// decompressing .bz2 and .bz dropped, .tbz2 and .tbz made .tar, and any
// other name given .out.
#pragma once

#include <string>
#include <string_view>

namespace vorpa::cli {

// The compressed ending `path` already has, or empty. A name that is the
// ending alone has none.
std::u16string_view CompressedEndingOf(std::u16string_view path);

struct DecompressedName {
  std::u16string name;
  bool bGuessed = false;  // no known ending: the name is `path` + ".out"
};

DecompressedName DecompressedNameOf(std::u16string_view path);

}  // namespace vorpa::cli
