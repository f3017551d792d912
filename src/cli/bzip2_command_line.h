// bzip2's own command line, for a vorpa run without a command word and for
// the links named as bzip2's (vbzip2, vbunzip2, vbzcat): the options of
// bzip2 1.0.8 in any order among the operands, short ones bundled ("-dc",
// "-kf9"), "--" ending them, and -T N / -n N for threads.
#pragma once

#include <string>
#include <vector>

namespace vorpa::cli {

enum class Bzip2Mode { kCompress, kDecompress, kTest };

struct Bzip2CommandLine {
  Bzip2Mode mode = Bzip2Mode::kCompress;
  bool bStdout = false;
  bool bKeep = false;
  bool bForce = false;
  bool bQuiet = false;
  bool bSmall = false;  // -s: compressing at level 2 at most
  int nVerbosity = 0;
  int nLevel = 9;
  unsigned nThreads = 0;  // 0: every online processor
  bool bHelp = false;
  bool bVersion = false;
  std::vector<std::string> operands;  // "-": standard input
  std::string error;                  // non-empty for a usage error
};

// `program` is argv[0]: a name holding "unzip" decompresses by default, one
// holding "zcat" decompresses to standard output, as bzip2 chooses.
Bzip2CommandLine ParseBzip2CommandLine(const std::string& program,
                                       const std::vector<std::string>& arguments);

// Whether `program` is one of the names that always take bzip2's command line.
bool IsBzip2Name(const std::string& program);

// Whether `arguments` are the tool's own command line rather than bzip2's:
// the first word that is no option nor an option's value is a command word,
// or --help / --version comes first. After "--" everything is bzip2's files.
bool IsToolCommandLine(const std::vector<std::string>& arguments);

extern const char kBzip2Usage[];

}  // namespace vorpa::cli
