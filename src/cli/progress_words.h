// The tool's own words on its progress line and in its failures, in English;
// the library's window keeps its German texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window.h"

namespace vorpa::cli::progress_words {

inline constexpr char kCompressing[] = "compressing";
inline constexpr char kCompressed[] = "compressed";
inline constexpr char kDecompressing[] = "decompressing";
inline constexpr char kDecompressed[] = "decompressed";
inline constexpr char kChecking[] = "checking";

// The phases of backup and restore, with their counts; the file at hand
// follows them on the line.
std::string Collecting(std::uint64_t files, std::uint64_t bytes);
std::string CompressingFiles(std::uint64_t stored);
std::string WritingFiles(std::uint64_t written, std::uint64_t count, std::uint64_t bytes);
// The last level of `path`, the file at hand.
std::u16string LastLevelOf(const std::u16string& path);
// "1.5 MB", "640 bytes": decimal units, as people read a file's size.
std::string SizeText(std::uint64_t bytes);

// "adding NAME", "writing files: NAME": the last level of `path` only.
std::string Adding(const char16_t* path);
std::string WritingFiles(const char16_t* path);

// What a WM_BZ_ERROR says, in the tool's words: the codec's texts and the
// generic codes 1 and 2 in English; another text as it is; empty for none.
std::string FailureWords(platform::WParam wParam);

}  // namespace vorpa::cli::progress_words
