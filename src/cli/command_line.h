// Parsing the tool's command line. Options may stand anywhere among the
// operands, as GNU tools accept them; short ones may be bundled ("-qv");
// long ones may be abbreviated while the abbreviation is unique; "--" ends
// the options.
#pragma once

#include <string>
#include <vector>

namespace vorpa::cli {

enum class Command {
  kNone,
  kHelp,
  kVersion,
  kCompress,
  kUncompress,
  kBackup,
  kRestore,
  kList,
  kVerify,
  kTest,
};

struct CommandLine {
  Command command = Command::kNone;
  bool bQuiet = false;
  bool bVerbose = false;
  bool bNoProgress = false;  // the line alone hidden; messages stay
  bool bWindow = false;
  unsigned nThreads = 0;  // -T N; 0: every online processor
  // compress, uncompress
  bool bForce = false;  // also backup
  bool bStdout = false;
  std::string output;  // -o NAME
  // backup
  bool bRecursive = true;
  bool bDryRun = false;
  bool bIgnoreFailedRead = false;
  bool bDereference = false;          // -L: store what links lead to
  bool bOneFileSystem = false;        // --one-file-system
  std::vector<std::string> excludes;  // --exclude, and those of --exclude-from; restore,
                                      // list and verify take --exclude too
  std::vector<std::string> excludeFiles;
  // restore
  bool bKeepOld = false;
  bool bKeepNewer = false;
  bool bNoTimes = false;
  bool bNoSameOwner = false;
  bool bNoSamePermissions = false;
  unsigned nStripLevels = 0;      // --strip-components N; verify too
  bool bOverwriteImages = false;  // the image rule off; verify too
  // restore and list: MEMBER operands as shell patterns; --exclude above
  bool bWildcards = false;
  // list
  bool bLong = false;

  std::vector<std::string> operands;
  std::string helpText;  // for Command::kHelp
  std::string error;     // non-empty for a usage error
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The command a mistyped or foreign one most likely meant ("extract":
// "restore"); empty when none is close.
std::string ClosestCommand(const std::string& word);

extern const char kUsage[];
// The word that asks for the usage, or a command's ("vorpa help backup").
inline constexpr char kHelpWord[] = "help";

}  // namespace vorpa::cli
