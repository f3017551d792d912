/*
 * Parsing runs in two passes over one CommandLine. The first looks for the command word with the
 * options of all commands at once, since it must know which options take a value before it can
 * tell a value from a command. The second hands the remaining words to the CLI11 parser of that
 * command alone, whose options write straight into the CommandLine. Thread and level counts come
 * through as text and are converted afterwards. A usage error ends the work with its message in
 * `error`, which callers have to test before they look at `command`.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <memory>
#include <string_view>

#include "cli/bzip2_command_line.h"
#include "cli/command_words.h"
#include "cli/shown_text.h"

namespace vorpa::cli {

// This text is separate from the descriptions given to CLI11 below, which show up only in the help
// of a single command. A changed option therefore has to be changed in both places. The extern
// declaration in the header gives the array external linkage, which a const at namespace scope
// would otherwise lack.
const char kUsage[] =
    "Usage: vorpa COMMAND [OPTIONS] OPERAND...\n"
    "       vorpa help [COMMAND]   (or vorpa COMMAND --help)\n"
    "       vorpa [BZIP2-OPTION...] [FILE...]   as bzip2, when no command word comes first\n"
    "\n"
    "Commands:\n"
    "  compress FILE...          write FILE.bz2 next to each FILE (bzip2, block size 9)\n"
    "  uncompress FILE...        write each FILE less its .bz2 ending\n"
    "  backup FOLDER TARGET      pack the files below FOLDER into TARGET.pak.bz2\n"
    "  restore ARCHIVE FOLDER [MEMBER...]\n"
    "                            write the files of ARCHIVE (or only the MEMBERs) below\n"
    "                            FOLDER, which is created when missing\n"
    "  list ARCHIVE [MEMBER...]  each entry's (or the MEMBERs') size, last-write time\n"
    "                            (UTC) and path\n"
    "  verify ARCHIVE [FOLDER]   read the whole archive; with FOLDER also compare\n"
    "                            every entry with the file there\n"
    "  test FILE...              check that each bzip2 FILE decompresses whole\n"
    "  help [COMMAND]            show this help, or a command's options\n"
    "\n"
    "Options:\n"
    "  -T, --threads N           bzip2 on N threads (default, or 0: every online processor)\n"
    "  -v, --verbose             name each file stored, written, left or compared\n"
    "  -q, --quiet               no progress line, no warning and no beep (failures\n"
    "                            are still told)\n"
    "      --no-progress         no progress line\n"
    "      --window              backup, restore: show the library's window\n"
    "  -f, --force               compress, uncompress, backup: replace an existing output\n"
    "  -o, --output NAME         compress, uncompress: write NAME\n"
    "  -c, --stdout              compress, uncompress: write to standard output (FILE\n"
    "                            \"-\": read standard input)\n"
    "      --no-recursion        backup: only the files directly in FOLDER\n"
    "  -r, --recursive           backup: with sub-folders (the default)\n"
    "      --exclude PATTERN     backup: leave out paths matching PATTERN\n"
    "      --exclude-from FILE   backup: patterns from FILE, one a line\n"
    "      --ignore-failed-read  backup: files left out do not fail the backup\n"
    "      --dry-run             backup: show what would be stored, write nothing\n"
    "  -L, --dereference         backup: store what links lead to, not nothing\n"
    "      --one-file-system     backup: enter no folder on another file system; it\n"
    "                            is kept as an empty folder\n"
    "  -k, --keep-old-files      restore: leave existing files as they are\n"
    "      --keep-newer-files    restore: leave existing files newer than the stored\n"
    "      --no-times            restore: do not apply the stored times\n"
    "      --exclude PATTERN     restore, list, verify: leave out entries matching PATTERN\n"
    "      --wildcards           restore, list: MEMBERs are shell patterns\n"
    "      --strip-components N  restore, verify: drop the first N folder levels\n"
    "      --overwrite-images    restore, verify: an image of the same size is written too\n"
    "  -l, --long                list: the three stored times, in local time\n"
    "  -h, --help                show this help (or a command's) and exit\n"
    "      --version             show the version and exit\n"
    "\n"
    "Long options may be abbreviated while unique; \"--\" ends the options.\n"
    "\n"
    "Exit status:\n"
    "  0 success; 1 verify found differences; 2 a failure, or files left out of a\n"
    "  backup or a restore; 64 a usage error; 128+N ended by signal N\n";

namespace {

constexpr unsigned kMaxThreads = 4096;

// The operand of -T / --threads: a count up to kMaxThreads; 0 for every processor.
bool ApplyThreads(const std::string& text, CommandLine& line) {
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // from_chars takes no sign or leading space for an unsigned and stops at the first character
  // that is no digit. So "-1" fails outright, "8x" leaves `end` short of the text's end, and a
  // number too large for unsigned sets `error`. "4096" passes and "4097" does not.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      count > kMaxThreads) {
    line.error = "invalid thread count '" + Visible(text) + "' (0 to " +
                 std::to_string(kMaxThreads) + "; 0: every processor)";
    return false;
  }
  line.nThreads = count;
  return true;
}

// The operand of --strip-components: a count of folder levels.
bool ApplyStripLevels(const std::string& text, CommandLine& line) {
  unsigned count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // Same strict reading as for the threads, but with no limit beyond the range of unsigned.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    line.error = "invalid count of levels '" + Visible(text) + "' for --strip-components";
    return false;
  }
  line.nStripLevels = count;
  return true;
}

// What the parsers write besides the command line itself.
struct Extras {
  // Both counts are kept as text so that the Apply functions decide what is valid and word the
  // message, not the conversion inside CLI11.
  std::string threads;
  std::string strip;
  bool bVersion = false;
};

void AddCommonOptions(CLI::App& app, CommandLine& line, Extras& extras) {
  app.set_help_flag("-h,--help", "show this help and exit");
  // TakeLast lets a later value replace an earlier one: "-T 2 -T 8" means 8, where CLI11 would by
  // default refuse the repetition.
  app.add_option("-T,--threads", extras.threads, "bzip2 on N threads (default: every processor)")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("-v,--verbose", line.bVerbose, "name each file");
  app.add_flag("-q,--quiet", line.bQuiet, "no progress line, no warning and no beep");
  app.add_flag("--no-progress", line.bNoProgress, "no progress line");
  app.add_flag("--version", extras.bVersion, "show the version and exit");
}

// The library's window exists for its two package pipelines only.
void AddWindowOption(CLI::App& app, CommandLine& line) {
  app.add_flag("--window", line.bWindow, "show the library's window beside the line");
}

// A command's help: its usage line names its operands.
class CCommandFormatter final : public CLI::Formatter {
 public:
  // Only a reference to the word is kept, so the word has to outlive the parser that owns this
  // formatter.
  explicit CCommandFormatter(const CommandWord& word) : m_word(word) { column_width(30); }
  std::string make_usage(const CLI::App*, std::string) const override {
    return std::string("Usage: vorpa ") + m_word.name + " [OPTIONS] " + m_word.operandsText + "\n";
  }
  // The usage line already names the operands, so the section CLI11 would print for them is left
  // empty.
  std::string make_positionals(const CLI::App*) const override { return {}; }

 private:
  const CommandWord& m_word;
};

void AddFileOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("-f,--force", line.bForce, "replace an existing output; take a .bz2 name");
  // The parser accepts this next to several FILEs or with --stdout; CheckOperands refuses those
  // combinations later.
  app.add_option("-o,--output", line.output, "write NAME (one FILE only)")->type_name("NAME");
  app.add_flag("-c,--stdout", line.bStdout, "write to standard output");
}

void AddBackupOptions(CLI::App& app, CommandLine& line) {
  app.add_flag_callback(
      "--no-recursion", [&line] { line.bRecursive = false; }, "only the files directly in FOLDER");
  // bRecursive starts out true, so this flag by itself merely confirms the default.
  app.add_flag_callback(
      "-r,--recursive", [&line] { line.bRecursive = true; }, "with sub-folders (the default)");
  // An option bound to a vector would go on taking the words after its first value. With extra
  // arguments off, "--exclude *.o src out" takes "*.o" alone and leaves "src" and "out" as
  // operands; further patterns need the option again.
  app.add_option("--exclude", line.excludes, "leave out paths matching PATTERN (repeatable)")
      ->type_name("PATTERN")
      ->allow_extra_args(false);
  app.add_option("--exclude-from", line.excludeFiles, "patterns from FILE, one a line")
      ->type_name("FILE")
      ->allow_extra_args(false);
  app.add_flag("--ignore-failed-read", line.bIgnoreFailedRead, "files left out do not fail");
  app.add_flag("--dry-run", line.bDryRun, "show what would be stored; write nothing");
  app.add_flag("-L,--dereference", line.bDereference, "store what links lead to (as tar -h)");
  app.add_flag("--one-file-system", line.bOneFileSystem,
               "enter no folder on another file system (keep it empty)");
  app.add_flag("-f,--force", line.bForce, "replace an existing archive");
}

// The restore's choice of entries, which list and verify make alike.
void AddExcludeOption(CLI::App& app, CommandLine& line) {
  app.add_option("--exclude", line.excludes, "leave out entries matching PATTERN (repeatable)")
      ->type_name("PATTERN")
      ->allow_extra_args(false);
}

void AddWildcardsOption(CLI::App& app, CommandLine& line) {
  app.add_flag("--wildcards", line.bWildcards, "MEMBERs are shell patterns (*, ?, [...])");
}

// What a restore does with the paths and images; verify compares alike.
void AddPlacingOptions(CLI::App& app, CommandLine& line, Extras& extras, bool bVerify) {
  // bVerify changes only the help text. Both commands bind the same fields, and the level count
  // goes through ApplyStripLevels in either case.
  app.add_option("--strip-components", extras.strip,
                 bVerify ? "compare as a restore that dropped N folder levels"
                         : "drop the first N folder levels")
      ->type_name("N")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_flag("--overwrite-images", line.bOverwriteImages,
               bVerify ? "an image of the same size differs too (none was left)"
                       : "write an image of the same size too (not left as it is)");
}

void AddRestoreOptions(CLI::App& app, CommandLine& line) {
  app.add_flag("-k,--keep-old-files", line.bKeepOld, "leave existing files as they are");
  app.add_flag("--keep-newer-files", line.bKeepNewer, "leave existing files newer than stored");
  app.add_flag("--no-times", line.bNoTimes, "do not apply the stored times");
  app.add_flag("--no-same-owner", line.bNoSameOwner, "leave the owners as they come (as root too)");
  app.add_flag("--no-same-permissions", line.bNoSamePermissions,
               "the stored modes less the umask and setuid (as root too)");
}

// One parser per command, all bound to the same command line.
struct Parsers {
  // The position is the link between a parser and its command: an index from CommandIndexOf is
  // used on this vector and on kCommandWords alike. The parsers hold references to the CommandLine
  // and to `extras`, so both must stay in place until parsing is over.
  std::vector<std::unique_ptr<CLI::App>> apps;  // in the order of kCommandWords
  Extras extras;
};

std::unique_ptr<CLI::App> MakeParser(const CommandWord& word, CommandLine& line, Extras& extras) {
  auto app = std::make_unique<CLI::App>(word.summary, std::string("vorpa ") + word.name);
  // Without this CLI11 would throw on an option it does not know. Left over instead, the option
  // reaches LeftoverText, which can tell which other commands have it.
  app->allow_extras();
  app->formatter(std::make_shared<CCommandFormatter>(word));
  AddCommonOptions(*app, line, extras);
  // A command without a case here, such as kTest, gets the common options and its operands only.
  switch (word.command) {
    case Command::kCompress:
    case Command::kUncompress: AddFileOptions(*app, line); break;
    case Command::kBackup:
      AddBackupOptions(*app, line);
      AddWindowOption(*app, line);
      break;
    case Command::kRestore:
      AddRestoreOptions(*app, line);
      AddExcludeOption(*app, line);
      AddWildcardsOption(*app, line);
      AddPlacingOptions(*app, line, extras, false);
      AddWindowOption(*app, line);
      break;
    case Command::kList:
      app->add_flag("-l,--long", line.bLong, "the stored times, in local time");
      AddExcludeOption(*app, line);
      AddWildcardsOption(*app, line);
      break;
    case Command::kVerify:
      AddExcludeOption(*app, line);
      AddPlacingOptions(*app, line, extras, true);
      break;
    default: break;
  }
  // The operands are bound to a vector, so the parser itself sets no limit on their number.
  // CheckOperands compares it with the bounds of the command.
  app->add_option("operands", line.operands, word.operandsText)->type_name("");
  return app;
}

std::vector<CLI::Option*> NamedOptions(CLI::App& app) {
  // This leaves out the "operands" entry, which has no dashed name and must not be found as an
  // option.
  return app.get_options([](const CLI::Option* option) { return option->nonpositional(); });
}

bool HasLong(const CLI::Option& option, const std::string& name) {
  // CLI11 stores long names without their dashes, so `name` has to come without them too.
  const auto& names = option.get_lnames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The long names of `apps` that start with `prefix`; the exact one alone
// when there is one.
std::vector<std::string> LongMatches(const std::vector<CLI::App*>& apps,
                                     const std::string& prefix) {
  std::vector<std::string> matches;
  for (CLI::App* app : apps) {
    for (CLI::Option* option : NamedOptions(*app)) {
      for (const std::string& name : option->get_lnames()) {
        // An exact name wins over longer ones and discards matches already collected. Otherwise
        // "--exclude" could not be used for a backup, being also the start of "--exclude-from".
        if (name == prefix) return {name};
        // Several parsers share names, and a name found twice is still one option. "verb" meets
        // "verbose" in each parser but yields a single match, so it stays unique.
        if (name.starts_with(prefix) &&
            std::find(matches.begin(), matches.end(), name) == matches.end()) {
          matches.push_back(name);
        }
      }
    }
  }
  return matches;
}

// "--verb=x" as "--verbose=x" when the abbreviation is unique among `apps`;
// unchanged when nothing matches (the parser names it).
bool ExpandLong(std::string& argument, const std::vector<CLI::App*>& apps, std::string& error) {
  const std::size_t equals = argument.find('=');
  // The argument must start with "--". For "--verb=x" the equals sign is at 6, so four characters
  // from position 2 give "verb"; without one, npos as the count takes the rest.
  const std::string name = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
  const std::vector<std::string> matches = LongMatches(apps, name);
  if (matches.size() > 1) {
    // "--ver" ends here, for instance, since it begins both "--verbose" and "--version".
    error = "option '--" + Visible(name) + "' is ambiguous:";
    for (const auto& match : matches) error += " --" + match;
    return false;
  }
  // Only the name is replaced, so a value after "=" stays as typed.
  if (matches.size() == 1) argument.replace(2, name.size(), matches.front());
  return true;
}

// A lone "-" is an operand, the one that stands for standard input. "--" does pass this test, so
// FindCommandWord checks for it first.
bool IsOptionWord(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

// Expects "--name" without any "=value", or a dash and one letter. The first parser with such an
// option supplies the result, and null means that none of `apps` has it.
CLI::Option* FindOption(const std::vector<CLI::App*>& apps, const std::string& argument) {
  for (CLI::App* app : apps) {
    for (CLI::Option* option : NamedOptions(*app)) {
      if (argument.starts_with("--") ? HasLong(*option, argument.substr(2))
                                     : option->check_sname(argument.substr(1))) {
        return option;
      }
    }
  }
  return nullptr;
}

// Whether the option word `argument` (abbreviations expanded) takes the next
// argument as its value.
bool TakesNext(const std::string& argument, const std::vector<CLI::App*>& apps) {
  if (argument.starts_with("--")) {
    if (argument.find('=') != std::string::npos) return false;
    const CLI::Option* option = FindOption(apps, argument);
    // Flags expect no items, so a minimum above zero marks an option that needs a value. An
    // unknown option is taken to need none.
    return option && option->get_items_expected_min() > 0;
  }
  // A bundle: the first letter that takes a value takes the rest, or the next.
  for (std::size_t i = 1; i < argument.size(); ++i) {
    const CLI::Option* option = FindOption(apps, std::string("-") + argument[i]);
    // In "-qT" the T is the last letter, so the value is the next argument. In "-T4" the value is
    // the rest of the word, and the next argument is left alone.
    if (option && option->get_items_expected_min() > 0) return i + 1 == argument.size();
  }
  return false;
}

std::vector<CLI::App*> AllOf(Parsers& parsers) {
  std::vector<CLI::App*> apps;
  for (auto& app : parsers.apps) apps.push_back(app.get());
  return apps;
}

// Where the command word stands: the first word that is neither an option
// nor an option's value. Expands abbreviations on the way.
std::size_t FindCommandWord(std::vector<std::string>& arguments, Parsers& parsers,
                            std::string& error) {
  const std::vector<CLI::App*> apps = AllOf(parsers);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string& argument = arguments[i];
    // The word after "--" is the command even if it begins with a dash. A "--" at the very end
    // leaves no command, which is told by returning the size.
    if (argument == "--") return i + 1 < arguments.size() ? i + 1 : arguments.size();
    if (!IsOptionWord(argument)) return i;
    // The size is returned for an ambiguous option as well, so the caller has to look at `error`
    // before it takes this for a missing command. All commands count at this point: "--ex" before
    // the command word is ambiguous, although restore has just one option starting so.
    if (argument.starts_with("--") && !ExpandLong(argument, apps, error)) return arguments.size();
    // In "-T 4 backup src out" this steps over the "4", which would otherwise be taken for the
    // command word, and index 2 is returned.
    if (TakesNext(argument, apps)) ++i;
  }
  return arguments.size();
}

// Without a command only --help and --version mean anything.
void ParseWithoutCommand(const std::vector<std::string>& arguments, CommandLine& line) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    // The letter may stand within a bundle, as in "-qh". Long options need no such search, because
    // FindCommandWord has already expanded their abbreviations.
    const bool bShortHelp = !argument.starts_with("--") && argument.starts_with("-") &&
                            argument.find('h') != std::string::npos;
    if (argument == "--help" || bShortHelp) {
      line.command = Command::kHelp;
      line.helpText = std::string(kUsage) + "\n" + kBzip2Usage;
      return;
    }
    // The loop goes on after this, so a later --help still replaces the version, whereas help
    // returns at once.
    if (argument == "--version") line.command = Command::kVersion;
  }
  if (line.command == Command::kNone) line.error = "no command given";
}

std::string UnknownCommandText(const std::string& word);

// "vorpa help": the whole usage; "vorpa help COMMAND": that command's.
void ParseHelp(const std::vector<std::string>& words, std::size_t at, Parsers& parsers,
               CommandLine& line) {
  std::vector<std::string> operands;
  for (std::size_t i = at + 1; i < words.size(); ++i) {
    // Options after the help word are skipped without a check: "vorpa help -q backup" shows the
    // help of backup.
    if (!IsOptionWord(words[i])) operands.push_back(words[i]);
  }
  if (operands.size() > 1) {
    line.error = "too many operands: vorpa help [COMMAND]";
    return;
  }
  line.command = Command::kHelp;
  if (operands.empty()) {
    line.helpText = std::string(kUsage) + "\n" + kBzip2Usage;
    return;
  }
  const std::size_t index = CommandIndexOf(operands.front());
  if (index == kNoCommand) {
    // The command was set to kHelp above, so it is taken back here, lest a usage error look like a
    // request for help.
    line.command = Command::kNone;
    line.error = UnknownCommandText(operands.front());
    return;
  }
  line.helpText = parsers.apps[index]->help();
}

std::string UnknownCommandText(const std::string& word) {
  std::string text = "unknown command '" + Visible(word) + "'";
  const std::string closest = ClosestCommand(word);
  if (!closest.empty()) text += "; did you mean '" + closest + "'?";
  return text;
}

// What is left over after parsing: an option of other commands (all of
// them named), or of none.
std::string LeftoverText(const std::string& argument, const std::vector<CLI::App*>& apps,
                         const CommandWord& word) {
  // FindOption compares whole names, so a value has to be cut off: "--exclude=x" is looked up as
  // "--exclude". With no "=", find gives npos and the argument stays whole.
  const std::string option = argument.substr(0, argument.find('='));
  std::vector<std::string> owners;
  for (std::size_t i = 0; i < apps.size(); ++i) {
    // The parsers are asked one at a time, since FindOption over all of them would stop at the
    // first owner. `apps` must be in the order of kCommandWords for the names to fit.
    if (FindOption({apps[i]}, option)) owners.emplace_back(kCommandWords[i].name);
  }
  if (owners.empty()) return "unknown option '" + Visible(option) + "'";
  std::string list;
  for (std::size_t i = 0; i < owners.size(); ++i) {
    // Three owners come out as "a, b and c": the second gets a comma before it, the last an "and".
    if (i > 0) list += i + 1 == owners.size() ? " and " : ", ";
    list += owners[i];
  }
  return "option '" + option + "' does not apply to " + word.name + " (it is " +
         (owners.size() == 1 ? "one of " : "for ") + list + ")";
}

// Operands that name a place, where a blank would mean another one: the
// restore export takes a blank folder as the root of the drive, the
// backup's naming a blank TARGET as the current folder.
struct PlaceOperand {
  Command command;
  // Counted from 0, so in "restore ARCHIVE FOLDER" the folder is 1.
  std::size_t index;
  const char* name;
};
constexpr PlaceOperand kPlaceOperands[] = {
    {Command::kRestore, 1, "FOLDER"},
    {Command::kBackup, 1, "TARGET"},
};

// The name of the first such operand of `line` that is blank, or null.
const char* BlankPlaceOperand(const CommandWord& word, const CommandLine& line) {
  for (const PlaceOperand& place : kPlaceOperands) {
    // The index is tested before the operand is read. An empty operand counts as blank like one of
    // spaces and tabs, since the search finds no other character in either.
    if (place.command == word.command && place.index < line.operands.size() &&
        line.operands[place.index].find_first_not_of(" \t") == std::string::npos) {
      return place.name;
    }
  }
  return nullptr;
}

// Only the first failing check is reported, and the count comes first. ParseCommand has already
// set `command` by now and it stays set on failure, so `error` alone marks the line as unusable.
void CheckOperands(const CommandWord& word, CommandLine& line) {
  const std::size_t count = line.operands.size();
  if (count < word.nMinimum || count > word.nMaximum) {
    line.error = (count < word.nMinimum ? "too few operands" : "too many operands") +
                 std::string(": vorpa ") + word.name + " " + word.operandsText;
  } else if (!line.output.empty() && count > 1) {
    line.error = "option '--output' takes one FILE only";
  } else if (!line.output.empty() && line.bStdout) {
    line.error = "options '--output' and '--stdout' exclude each other";
  } else if (const char* blank = BlankPlaceOperand(word, line)) {
    line.error = std::string("the ") + blank + " operand is empty: vorpa " + word.name + " " +
                 word.operandsText;
  }
}

void ParseCommand(std::vector<std::string> arguments, std::size_t at, Parsers& parsers,
                  CommandLine& line) {
  const std::size_t index = CommandIndexOf(arguments[at]);
  if (index == kNoCommand) {
    line.error = UnknownCommandText(arguments[at]);
    return;
  }
  const CommandWord& word = kCommandWords[index];
  CLI::App& app = *parsers.apps[index];
  // Options given before the command word stay in the list: "-q list a" becomes "-q a", and this
  // command's parser judges them like those given after it.
  arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(at));
  // What follows "--" is operands, whatever it looks like.
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  // These words are copied before the erase below removes them together with the "--". They bypass
  // the parser, so in "list -- -x" the "-x" is an operand and not an unknown option.
  const std::vector<std::string> afterEnd(end == arguments.end() ? end : end + 1, arguments.end());
  arguments.erase(end, arguments.end());
  for (std::string& argument : arguments) {
    // Abbreviations are now matched against this command alone, so "restore --ex P" works although
    // backup also has "--exclude-from". A name without a match stays as it is and is reported as a
    // leftover.
    if (argument.starts_with("--") && !ExpandLong(argument, {&app}, line.error)) return;
  }
  std::reverse(arguments.begin(), arguments.end());  // as CLI11 takes them
  try {
    app.parse(arguments);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError in CLI11, so it has to be caught first; the handler
    // below would turn a request for help into a usage error.
    line.command = Command::kHelp;
    line.helpText = app.help();
    return;
  } catch (const CLI::ParseError& failure) {
    line.error = Visible(std::string_view(failure.what()));
    return;
  }
  // This comes before the version check, so an option foreign to the command is an error even
  // beside --version.
  if (const auto leftover = app.remaining(); !leftover.empty()) {
    line.error = LeftoverText(leftover.front(), AllOf(parsers), word);
    return;
  }
  // Returning here skips the counts and the operand checks, so "vorpa backup --version" works
  // without FOLDER and TARGET.
  if (parsers.extras.bVersion) {
    line.command = Command::kVersion;
    return;
  }
  // The count is tested too, so that an empty value given explicitly reaches ApplyThreads and is
  // refused. Without the option nThreads keeps its 0.
  if (!parsers.extras.threads.empty() || app.count("--threads") > 0) {
    if (!ApplyThreads(parsers.extras.threads, line)) return;
  }
  // Only restore and verify have this option. The lookup gives null for the others, where count()
  // by name, as used for --threads, would throw.
  const CLI::Option* strip = app.get_option_no_throw("--strip-components");
  if (strip && strip->count() > 0) {
    if (!ApplyStripLevels(parsers.extras.strip, line)) return;
  }
  // The words after "--" follow the operands the parser found, which keeps the order as typed.
  // They must be in before CheckOperands counts them.
  line.operands.insert(line.operands.end(), afterEnd.begin(), afterEnd.end());
  line.command = word.command;
  CheckOperands(word, line);
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  // The parsers write into this object through references, so it is declared before them and
  // outlives them.
  CommandLine line;
  Parsers parsers;
  for (const CommandWord& word : kCommandWords) {
    parsers.apps.push_back(MakeParser(word, line, parsers.extras));
  }
  // FindCommandWord writes expanded names back into the list, so it works on a copy and the
  // caller's arguments stay untouched.
  std::vector<std::string> words = arguments;
  const std::size_t at = FindCommandWord(words, parsers, line.error);
  // An ambiguous option also yields the size as position. Tested later, it would pass for a
  // missing command and its message could be lost.
  if (!line.error.empty()) return line;
  if (at == words.size()) {
    ParseWithoutCommand(words, line);
  } else if (words[at] == kHelpWord) {
    ParseHelp(words, at, parsers, line);
  } else {
    ParseCommand(std::move(words), at, parsers, line);
  }
  return line;
}

}  // namespace vorpa::cli
