/*
 * Turns a typed word into a command. CommandIndexOf accepts exact names alone, while
 * ClosestCommand guesses for a word that is not one: the alias table first, then a prefix, then
 * edit distance, the first step with an answer ending the search. Both read kCommandWords, but the
 * aliases serve the guess only, so CommandIndexOf("x") still gives kNoCommand.
 */
#include "cli/command_words.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vorpa::cli {
namespace {

// What people bring from tar, bzip2 and zip.
struct Alias {
  std::string_view word;
  std::string_view command;
};
constexpr Alias kAliases[] = {
    {"extract", "restore"},  {"x", "restore"},
    {"unpack", "restore"},   {"create", "backup"},
    {"c", "backup"},         {"pack", "backup"},
    {"ls", "list"},          {"t", "list"},
    {"check", "verify"},     {"decompress", "uncompress"},
    {"unzip", "uncompress"}, {"zip", "compress"},
};

// Levenshtein distance, adjacent swaps counting one.
std::size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the cost of turning the first i characters of a into the first j of b.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // "lsit" to "list" costs 1 by this step, where the three edits above would need 2. The tests
      // on i and j keep the -2 indices in range.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::size_t CommandIndexOf(const std::string& word) {
  for (std::size_t i = 0; i < std::size(kCommandWords); ++i) {
    if (word == kCommandWords[i].name) return i;
  }
  return kNoCommand;
}

std::string ClosestCommand(const std::string& word) {
  for (const Alias& alias : kAliases) {
    if (word == alias.word) return std::string(alias.command);
  }
  std::vector<std::string> prefixed;
  for (const CommandWord& command : kCommandWords) {
    // An empty word starts every name, so it is kept out. "res" finds restore here, though its
    // distance of 4 would fail below.
    if (!word.empty() && std::string_view(command.name).starts_with(word)) {
      prefixed.emplace_back(command.name);
    }
  }
  if (prefixed.size() == 1) return prefixed.front();
  // A slip of a key or two, in a word long enough for that to mean anything.
  const std::size_t allowed = word.size() < 5 ? 1 : 2;
  std::string closest;
  // Starting one above the limit lets the strict comparison both enforce the limit and keep the
  // earlier command on a tie. With nothing near enough, the result is an empty string.
  std::size_t best = allowed + 1;
  for (const CommandWord& command : kCommandWords) {
    const std::size_t distance = Distance(word, command.name);
    if (distance < best) {
      best = distance;
      closest = command.name;
    }
  }
  return closest;
}

}  // namespace vorpa::cli
