// One file through the parallel engine, as CBZip2Codec does it on one
// thread: the same target names, the same notifications (progress, done, the
// codec's failure texts), true when the whole output is written. What the
// decoder finds beyond its limits goes to CBZip2Codec instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorpa::cli {

// Writes `target` (by default `source` + ".bz2").
bool CompressWithEngine(const std::u16string& source, unsigned threads,
                        std::optional<std::u16string> target = std::nullopt);

// Writes `target`; by default `folder` + the source's file name, or the
// source's full path, less the last four characters.
bool DecompressWithEngine(const std::u16string& source, std::optional<std::u16string_view> folder,
                          unsigned threads, std::optional<std::u16string> target = std::nullopt);

// -T as given, or every online processor.
unsigned ThreadsToUse(unsigned requested);

}  // namespace vorpa::cli
