// What the tool's outcomes say to people: the words for an archive that
// could not be read, a decompression that failed, an entry that differs.
#pragma once

#include <string>

#include "engine/parallel_decompressor.h"
#include "tool/archive_reader.h"
#include "tool/engine_file.h"
#include "tool/entry_comparison.h"

namespace vorpa::cli {

// What a user is told for each outcome but kRead.
std::string ArchiveReadText(tool::ArchiveRead outcome);
// The same, with the system's reason why `path` does not open.
std::string ArchiveReadText(tool::ArchiveRead outcome, const std::u16string& path);

// What a failed decompression tells a user.
std::string DecompressionFailureText(engine::CParallelDecompressor::Result detail);

// What failed, in words, for a failure the engine's file job names.
std::string EngineFailureText(const tool::EngineFailure& failure);

// "missing", "size differs", ...: the word that leads a difference's line.
std::string AgreementText(tool::Agreement agreement);

}  // namespace vorpa::cli
