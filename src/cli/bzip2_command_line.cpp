/*
 * Reads an argument list in bzip2's style into a Bzip2CommandLine, and decides whether a list is
 * in that style at all or belongs to the tool's own commands. Parsing takes its defaults from the
 * program's name and then walks the arguments from left to right, so a later mode or level
 * replaces an earlier one. The helpers write straight into the result and report a failure through
 * its error text, which also ends the walk. The test for the tool's own command line is a separate
 * scan that changes nothing, but it has to know which options of either style take a value.
 */
#include "cli/bzip2_command_line.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "cli/command_words.h"

namespace vorpa::cli {

// The extern declaration in the header gives this constant external linkage; without it a const
// array would be local to this file.
const char kBzip2Usage[] =
    "Usage: vorpa [OPTION...] [FILE...]      as bzip2 (no command word)\n"
    "  -z, --compress      compress (the default): FILE becomes FILE.bz2\n"
    "  -d, --decompress    decompress: FILE.bz2 becomes FILE (.tbz2, .tbz: .tar;\n"
    "                      any other name: FILE.out)\n"
    "  -t, --test          check that each FILE decompresses whole; write nothing\n"
    "  -c, --stdout        write to standard output; keep every FILE\n"
    "  -k, --keep          keep (do not remove) each input FILE\n"
    "  -f, --force         replace existing outputs; take links and special files\n"
    "  -q, --quiet         no warnings and no progress line; failures still told\n"
    "  -v, --verbose       name each file done\n"
    "  -s, --small         compressing: blocks of 200,000 bytes at most, as bzip2\n"
    "  -1 .. -9            blocks of 100,000 to 900,000 bytes (--fast: -1, --best: -9)\n"
    "  -T, -n N            N threads (0, the default: every online processor)\n"
    "  --                  what follows is FILEs, whatever it looks like\n"
    "  No FILE, or \"-\": from standard input to standard output.\n"
    "  Exit status: 0 success; 1 an environment problem (a file missing, an\n"
    "  output that exists, a bad option); 2 corrupt input; 3 an internal error.\n";

namespace {

// A larger count is refused as a usage error, not lowered to this limit.
constexpr unsigned kMaxThreads = 4096;

// The whole text has to be a number: "4x" stops at the x and fails the test of the end, "-1" and "
// 4" do not parse, and a value too large for unsigned sets the error. On failure nThreads keeps
// its old value and line.error is set.
bool ApplyThreads(std::string_view text, Bzip2CommandLine& line) {
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      count > kMaxThreads) {
    line.error = "invalid thread count '" + std::string(text) + "' (0 to " +
                 std::to_string(kMaxThreads) + "; 0: every processor)";
    return false;
  }
  line.nThreads = count;
  return true;
}

// Long options carry no action of their own: each is turned into its short letter, so both
// spellings behave alike.
struct LongFlag {
  std::string_view name;
  char letter;  // the short option it stands for; 0: accepted, no effect
};
constexpr LongFlag kLongFlags[] = {
    {"stdout", 'c'},        {"decompress", 'd'}, {"compress", 'z'},  {"test", 't'},
    {"keep", 'k'},          {"force", 'f'},      {"quiet", 'q'},     {"verbose", 'v'},
    {"small", 's'},         {"fast", '1'},       {"best", '9'},      {"help", 'h'},
    {"version", 'V'},       {"license", 'L'},    {"exponential", 0}, {"repetitive-fast", 0},
    {"repetitive-best", 0},
};

// One short option letter; false for an unknown one.
bool ApplyLetter(char letter, Bzip2CommandLine& line) {
  switch (letter) {
    case 'c': line.bStdout = true; return true;
    // The three modes share one field, so the last one given wins: "-dz" compresses.
    case 'd': line.mode = Bzip2Mode::kDecompress; return true;
    case 'z': line.mode = Bzip2Mode::kCompress; return true;
    case 't': line.mode = Bzip2Mode::kTest; return true;
    case 'k': line.bKeep = true; return true;
    case 'f': line.bForce = true; return true;
    case 'q': line.bQuiet = true; return true;
    // Counted, not just set, so "-vv" gives 2.
    case 'v': ++line.nVerbosity; return true;
    // Only noted here. The level is capped after all arguments are read, so "-s9" and "-9s" both
    // end at level 2, while "-s1" stays at 1.
    case 's': line.bSmall = true; return true;
    case 'h': line.bHelp = true; return true;
    case 'L':
    case 'V': line.bVersion = true; return true;
    default: break;
  }
  // The digit is the level itself, '9' - '0' being 9. '0' is outside the range and counts as an
  // unknown option.
  if (letter >= '1' && letter <= '9') {
    line.nLevel = letter - '0';
    return true;
  }
  return false;
}

bool ApplyLong(const std::string& argument, Bzip2CommandLine& line) {
  const std::string_view name = std::string_view(argument).substr(2);
  for (const LongFlag& flag : kLongFlags) {
    // A letter of 0 is accepted at once and must not reach ApplyLetter, which would refuse it.
    if (name == flag.name) return flag.letter == 0 || ApplyLetter(flag.letter, line);
  }
  // The 8 is the length of "threads=": "--threads=4" passes on "4", and "--threads=" passes on an
  // empty text, which is refused.
  if (name.starts_with("threads=")) return ApplyThreads(name.substr(8), line);
  line.error = "unknown option '" + argument + "'";
  return false;
}

// "-kf9", "-T4", "-dT" followed by "4": the letters in turn; T and n take
// the rest of the word, or the next argument. Returns how many arguments
// after `at` it used.
std::size_t ApplyShort(const std::vector<std::string>& arguments, std::size_t at,
                       Bzip2CommandLine& line) {
  const std::string& argument = arguments[at];
  // Starts behind the dash. In "-kT4" k is applied and T takes "4"; in "-T4k" the k belongs to the
  // count, which is then invalid.
  for (std::size_t i = 1; i < argument.size(); ++i) {
    const char letter = argument[i];
    if (letter == 'T' || letter == 'n') {
      if (i + 1 < argument.size()) {
        ApplyThreads(std::string_view(argument).substr(i + 1), line);
        return 0;
      }
      if (at + 1 >= arguments.size()) {
        line.error = std::string("option '-") + letter + "' needs a thread count";
        return 0;
      }
      // The next argument is taken whatever it looks like, so "-T -d" is an invalid count '-d' and
      // not a request to decompress.
      ApplyThreads(arguments[at + 1], line);
      return 1;
    }
    if (!ApplyLetter(letter, line)) {
      line.error = std::string("unknown option '-") + letter + "'";
      return 0;
    }
  }
  return 0;
}

// Cuts at either kind of slash, so that folder names have no say: "/opt/unzip/vorpa" gives
// "vorpa".
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether the option word `argument` takes the next argument as its value,
// in either command line.
bool TakesNext(const std::string& argument) {
  static constexpr std::string_view kLong[] = {"--threads", "--output", "--exclude",
                                               "--exclude-from"};
  for (const std::string_view name : kLong) {
    if (argument == name) return true;
  }
  // A long option outside the list takes no further argument; "--threads=4" holds its value
  // already.
  if (argument.starts_with("--")) return false;
  // Only a letter at the end of the word still lacks its value: "-dT" takes the next argument,
  // "-T4" does not.
  return argument.ends_with('T') || argument.ends_with('o') || argument.ends_with('n');
}

}  // namespace

bool IsBzip2Name(const std::string& program) {
  const std::string_view name = BaseName(program);
  // Parts of names are looked for, so prefixes and suffixes do no harm. "unzip" needs its own test
  // because "bunzip2" does not contain "bzip2".
  return name.find("bzip2") != std::string_view::npos ||
         name.find("unzip") != std::string_view::npos ||
         name.find("zcat") != std::string_view::npos;
}

bool IsToolCommandLine(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h" || argument == "--version") return true;
    if (argument == "--") return false;  // bzip2's: what follows is files
    // The first plain word decides, and a lone "-" counts as one. Later words are not looked at,
    // so a file that shares a command's name does no harm further on.
    if (argument.size() < 2 || argument[0] != '-') {
      return argument == kHelpWord || CommandIndexOf(argument) != kNoCommand;
    }
    // Steps over the value, so that in "-T 4 extract" the word judged is "extract" and not "4".
    if (TakesNext(argument)) ++i;
  }
  return false;
}

Bzip2CommandLine ParseBzip2CommandLine(const std::string& program,
                                       const std::vector<std::string>& arguments) {
  Bzip2CommandLine line;
  const std::string_view name = BaseName(program);
  // Set before the options are read, so that a mode option can still override what the name chose.
  if (name.find("unzip") != std::string_view::npos) line.mode = Bzip2Mode::kDecompress;
  if (name.find("zcat") != std::string_view::npos) {
    line.mode = Bzip2Mode::kDecompress;
    line.bStdout = true;
  }
  bool bOptions = true;
  // Stops at the first error, which is therefore the one reported; the fields may then be only
  // partly filled.
  for (std::size_t i = 0; i < arguments.size() && line.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    if (bOptions && argument == "--") {
      // Only the first "--" is consumed. From then on "-d", or another "--", is an operand.
      bOptions = false;
    } else if (bOptions && argument.starts_with("--")) {
      if (argument == "--threads") {
        if (i + 1 >= arguments.size()) {
          line.error = "option '--threads' needs a thread count";
        } else {
          ApplyThreads(arguments[++i], line);
        }
      } else {
        ApplyLong(argument, line);
      }
    } else if (bOptions && argument.size() > 1 && argument[0] == '-') {
      // Adds the number of following arguments used as a value, so the loop does not read that
      // value again as an operand. A lone "-" does not come here and becomes an operand.
      i += ApplyShort(arguments, i, line);
    } else {
      line.operands.push_back(argument);
    }
  }
  // As bzip2: compressing with little memory is compressing in blocks of 200,000 at most.
  if (line.bSmall && line.mode == Bzip2Mode::kCompress) line.nLevel = std::min(line.nLevel, 2);
  return line;
}

}  // namespace vorpa::cli
