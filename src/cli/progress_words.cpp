/*
 * Builds the texts that CProgressLine shows: phases with their counts, sizes, last path levels and
 * failure words. In a counted phase the fixed word comes first and the figures follow a colon,
 * because CProgressLine compares the part before the colon to detect a new phase and draw it at
 * once. Figures placed before the colon would force a draw at each update.
 */
#include "cli/progress_words.h"

#include <array>
#include <string_view>
#include <utility>

#include "cli/entry_text.h"
#include "codec/codec_texts.h"
#include "platform/path.h"
#include "progress/progress_texts.h"

namespace vorpa::cli::progress_words {
namespace {

std::string LastLevel(const char16_t* path) {
  // A null path gives an empty name, as does a path that ends in a separator.
  if (path == nullptr) return {};
  std::u16string_view text(path);
  const std::size_t slash = text.find_last_of(u"/\\");
  return Visible(slash == std::u16string_view::npos ? text : text.substr(slash + 1));
}

// The library's German failure texts and the tool's words for them.
constexpr std::array<std::pair<std::u16string_view, std::string_view>, 8> kFailures{{
    {codec_texts::kSourceNotOpened, "the source file cannot be opened"},
    {codec_texts::kTargetNotOpened, "the target file cannot be created"},
    {codec_texts::kCompressFailed, "compressing failed"},
    {codec_texts::kFinishFailed, "the end of the target file could not be written"},
    {codec_texts::kStartFailed, "decompressing could not start"},
    {codec_texts::kDecompressFailed, "decompressing failed (damaged or truncated data)"},
    {progress_texts::kPackError, "compressing failed"},
    {progress_texts::kUnpackError, "decompressing failed"},
}};

}  // namespace

std::string SizeText(std::uint64_t bytes) {
  constexpr std::array<const char*, 4> kUnits{"kB", "MB", "GB", "TB"};
  // Below 1000 the count is exact, which also leaves at least one whole unit for the division
  // below.
  if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  std::uint64_t scale = 1000;
  std::size_t unit = 0;
  // Stops at the last unit, so larger sizes stay in TB: 5,000 TB reads "5000.0 TB".
  while (unit + 1 < kUnits.size() && bytes / scale >= 1000) {
    scale *= 1000;
    ++unit;
  }
  // Cut off, not rounded: 1,999,999 bytes give 19 tenths and read "1.9 MB".
  const std::uint64_t tenths = bytes * 10 / scale;  // no overflow below 1.8 EB
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

std::string Collecting(std::uint64_t files, std::uint64_t bytes) {
  return "collecting: " + std::to_string(files) + (files == 1 ? " file, " : " files, ") +
         SizeText(bytes);
}

std::string CompressingFiles(std::uint64_t stored) {
  return "compressing: " + std::to_string(stored) + " stored";
}

std::string WritingFiles(std::uint64_t written, std::uint64_t count, std::uint64_t bytes) {
  return "writing files: " + std::to_string(written) + "/" + std::to_string(count) + ", " +
         SizeText(bytes);
}

// Returns the raw UTF-16 name, unlike LastLevel, since CProgressLine::Show applies Visible to its
// item itself.
std::u16string LastLevelOf(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::string Adding(const char16_t* path) { return "adding " + LastLevel(path); }

std::string WritingFiles(const char16_t* path) { return "writing files: " + LastLevel(path); }

std::string FailureWords(platform::WParam wParam) {
  const std::u16string text = progress_texts::ErrorText(wParam);
  // An empty result makes CProgressLine keep the failure it noted before.
  if (text.empty()) return {};
  // Only an exact match is translated; a text not in the table is shown in its own words.
  for (const auto& [german, english] : kFailures) {
    if (text == german) return std::string(english);
  }
  return Visible(text);
}

}  // namespace vorpa::cli::progress_words
