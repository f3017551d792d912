#include "cli/file_decisions.h"

#include <array>

#include "cli/backup_messages.h"
#include "platform/file.h"
#include "platform/filesystem.h"
#include "platform/path.h"
#include "platform/system.h"
#include "platform/terminal.h"
#include "platform/text.h"

namespace vorpa::cli {
namespace {

constexpr std::u16string_view kEnding = u".bz2";

FileDecision Refuse(const std::u16string& path, const std::string& reason) {
  return {{}, Shown(path) + ": " + reason};
}

// Empty when the system can give an output file the name of `path` (on
// Windows: no device name such as NUL, no trailing dot or space).
std::string NameRefusal(const std::u16string& path) {
  const int why = platform::WhyNoNameBeneath(platform::FileNameOf(path));
  return why == 0 ? std::string() : platform::SystemErrorText(why);
}

// Empty when `source` opens (and, for `bMagic`, starts as a bzip2 stream does).
// A pipe or a device is left to the one reading that the pipeline makes:
// opened here as well, its first bytes would be gone.
std::string SourceRefusal(const std::u16string& source, bool bMagic) {
  platform::FileStatus status;
  if (platform::GetFileStatus(source, status) && status.bIsSpecial) return {};
  platform::CFile file;
  if (!file.OpenForReading(source, platform::ShareMode::kRead)) {
    return "cannot be opened: " + platform::SystemErrorText(file.LastOpenError());
  }
  if (!bMagic) return {};
  std::array<char, 3> magic{};
  const std::size_t read = file.Read(magic.data(), magic.size());
  if (read < magic.size() || magic[0] != 'B' || magic[1] != 'Z' || magic[2] != 'h') {
    return "not bzip2 data (it does not start with \"BZh\"); nothing written";
  }
  return {};
}

}  // namespace

FileDecision DecideFileOutput(const CommandLine& line, const std::u16string& source) {
  const bool bCompress = line.command == Command::kCompress;
  if (source == u"-") {
    if (!line.bStdout && line.output.empty()) {
      return {{}, "standard input: no name to derive an output from (-c or -o NAME)"};
    }
    if (!bCompress && platform::IsStandardInputTerminal()) {
      return {{}, "standard input: is a terminal; compressed data is not read from there"};
    }
    FileDecision decision{platform::Utf8ToUtf16Lossy(line.output), {}, line.bStdout, true};
    if (!line.output.empty()) {
      if (std::string why = NameRefusal(decision.target); !why.empty()) {
        return Refuse(decision.target, why);
      }
    }
    if (!line.bForce && !line.output.empty()) {
      platform::FileStatus status;
      if (platform::GetFileStatus(decision.target, status)) {
        return Refuse(decision.target, "exists; not replaced (-f to replace it)");
      }
    }
    return decision;
  }
  if (bCompress && line.output.empty() && platform::HasEndingInAnyCase(source, kEnding) &&
      !line.bForce) {
    return Refuse(source, "already ends in .bz2; not compressed again (-f to do it anyway)");
  }
  if (line.bStdout) {  // no name to derive, nothing to replace
    std::string reason = SourceRefusal(source, !bCompress);
    if (!reason.empty()) return Refuse(source, reason);
    return {{}, {}, true};
  }
  std::u16string target;
  if (!line.output.empty()) {
    target = platform::Utf8ToUtf16Lossy(line.output);
  } else if (bCompress) {
    target = source + std::u16string(kEnding);
  } else if (platform::HasEndingInAnyCase(source, kEnding)) {
    target = source.substr(0, source.size() - kEnding.size());
  }
  if (std::string reason = SourceRefusal(source, !bCompress); !reason.empty()) {
    return Refuse(source, reason);
  }
  if (!bCompress) {
    if (target.empty()) {
      return Refuse(source, "the name does not end in .bz2; name the output with -o NAME");
    }
  }
  if (std::string why = NameRefusal(target); !why.empty()) return Refuse(target, why);
  platform::FileStatus status;
  if (!line.bForce && platform::GetFileStatus(target, status)) {
    return Refuse(target, "exists; not replaced (-f to replace it)");
  }
  return {target, {}};
}

}  // namespace vorpa::cli
