// The backup's and the restore's events on the progress line: their phases
// with 64-bit counts, and with -v each file named as it is stored or placed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "cli/progress_line.h"
#include "tool/streaming_backup.h"
#include "tool/streaming_restore.h"

namespace vorpa::cli {

// The archive's bytes decoded of its size (0: a pipe's, not known).
void ShowDecompressing(CProgressLine& line, std::uint64_t consumed, std::uint64_t size);

class CBackupFeed final : public tool::IBackupEvents {
 public:
  CBackupFeed(CProgressLine& line, bool bVerbose) : m_line(line), m_bVerbose(bVerbose) {}
  void Collecting(std::uint64_t files, std::uint64_t bytes) override;
  void Planned(std::uint64_t files, std::uint64_t bytes) override;
  void Stored(const std::u16string& path, std::uint64_t stored) override;
  void Compressed(std::uint64_t consumed, std::uint64_t total) override;

 private:
  void Show();

  CProgressLine& m_line;
  bool m_bVerbose;
  std::uint64_t m_nTotal = 0;
  std::uint64_t m_nConsumed = 0;
  std::uint64_t m_nStored = 0;
  std::u16string m_strName;
};

class CRestoreFeed final : public tool::IRestoreEvents {
 public:
  // `target` is the folder restored into; -v names each member below it.
  CRestoreFeed(CProgressLine& line, bool bVerbose, std::u16string target)
      : m_line(line), m_bVerbose(bVerbose), m_strTarget(std::move(target)) {}
  void Decompressing(std::uint64_t consumed, std::uint64_t size) override;
  void Checking() override;
  void Placed(const std::u16string& path, tool::EntryFate fate, bool bWritten) override;
  void Writing(const std::u16string& path, std::uint64_t written, std::uint64_t count,
               std::uint64_t bytes, std::uint64_t read, std::uint64_t size) override;

 private:
  CProgressLine& m_line;
  bool m_bVerbose;
  std::u16string m_strTarget;
};

}  // namespace vorpa::cli
