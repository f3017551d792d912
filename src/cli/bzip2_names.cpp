/*
 * Both functions look only at the last path level, and DecompressedNameOf relies on
 * CompressedEndingOf for the match, so the two agree on what counts as compressed.
 */
#include "cli/bzip2_names.h"

namespace vorpa::cli {
namespace {

struct EndingPair {
  std::u16string_view compressed;
  std::u16string_view plain;
};
constexpr EndingPair kEndings[] = {
    {u".bz2", u""}, {u".bz", u""}, {u".tbz2", u".tar"}, {u".tbz", u".tar"}};

// The file name proper: what follows the last separator.
std::u16string_view LastLevel(std::u16string_view path) {
  const std::size_t separator = path.find_last_of(u"/\\");
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::u16string_view CompressedEndingOf(std::u16string_view path) {
  const std::u16string_view name = LastLevel(path);
  for (const EndingPair& pair : kEndings) {
    // The strict size test keeps a file named just ".bz2" from being reduced to an empty name.
    if (name.size() > pair.compressed.size() && name.ends_with(pair.compressed)) {
      return pair.compressed;
    }
  }
  return {};
}

DecompressedName DecompressedNameOf(std::u16string_view path) {
  const std::u16string_view ending = CompressedEndingOf(path);
  for (const EndingPair& pair : kEndings) {
    if (!ending.empty() && ending == pair.compressed) {
      std::u16string name(path.substr(0, path.size() - ending.size()));
      // "a/x.tbz2" loses five characters and gains ".tar", giving "a/x.tar"; "x.bz2" gives "x".
      return {name + std::u16string(pair.plain), false};
    }
  }
  return {std::u16string(path) + u".out", true};
}

}  // namespace vorpa::cli
