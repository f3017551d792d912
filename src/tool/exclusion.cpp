/*
 * Decides whether a path is left out by matching it against shell patterns. Excludes goes down the
 * path from its first level and hands MatchesLevel both the path so far and the level's own name,
 * stopping at the first match. MatchesPattern does the matching character by character, with
 * BracketEnd and InBracket for the bracket expressions.
 */
#include "tool/exclusion.h"

namespace vorpa::tool {
namespace {

// The end of the bracket expression that starts at `at` ("["), or npos.
std::size_t BracketEnd(std::u16string_view pattern, std::size_t at) {
  std::size_t i = at + 1;
  if (i < pattern.size() && (pattern[i] == u'!' || pattern[i] == u'^')) ++i;
  // A "]" directly after the "[" or its negation is a member, not the end: "[]a]" ends at index 3.
  if (i < pattern.size() && pattern[i] == u']') ++i;
  while (i < pattern.size() && pattern[i] != u']') ++i;
  return i < pattern.size() ? i : std::u16string_view::npos;
}

bool InBracket(std::u16string_view set, char16_t c) {
  const bool bNegated = !set.empty() && (set[0] == u'!' || set[0] == u'^');
  if (bNegated) set.remove_prefix(1);
  bool bFound = false;
  for (std::size_t i = 0; i < set.size(); ++i) {
    // A "-" makes a range only with a character on both sides; in "[a-]" it stands for itself.
    if (i + 2 < set.size() && set[i + 1] == u'-') {
      bFound = bFound || (set[i] <= c && c <= set[i + 2]);
      i += 2;
    } else {
      bFound = bFound || set[i] == c;
    }
  }
  return bFound != bNegated;
}

}  // namespace

// Nothing here treats "/" specially, so "a*c" matches "a/b/c". An unclosed "[" and a "\" at the
// very end stand for themselves.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view text) {
  // Greedy with one point to go back to: the last '*' seen.
  std::size_t p = 0, t = 0, starP = std::u16string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starP = p++;
      starT = t;
      continue;
    }
    if (p < pattern.size()) {
      const std::size_t end =
          pattern[p] == u'[' ? BracketEnd(pattern, p) : std::u16string_view::npos;
      const bool bBracket = end != std::u16string_view::npos;
      bool bMatch = false;
      std::size_t next = p + 1;
      if (bBracket) {
        bMatch = InBracket(pattern.substr(p + 1, end - p - 1), text[t]);
        next = end + 1;
      } else if (pattern[p] == u'\\' && p + 1 < pattern.size()) {
        bMatch = pattern[p + 1] == text[t];
        next = p + 2;
      } else {
        bMatch = pattern[p] == u'?' || pattern[p] == text[t];
      }
      if (bMatch) {
        p = next;
        ++t;
        continue;
      }
    }
    if (starP == std::u16string_view::npos) return false;
    // The last "*" takes one more character and matching resumes after it: "*ab" on "aab" fails at
    // the second "a", then succeeds from index 1.
    p = starP + 1;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool CExclusion::MatchesLevel(const std::u16string& path, std::u16string_view name) const {
  for (const std::u16string& pattern : m_patterns) {
    const bool bLevel = pattern.find(u'/') == std::u16string::npos;
    if (MatchesPattern(pattern, path) || (bLevel && MatchesPattern(pattern, name))) return true;
  }
  return false;
}

bool CExclusion::Excludes(const std::u16string& relative) const {
  std::u16string path = relative;
  for (char16_t& c : path) {
    if (c == u'\\') c = u'/';
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u'/', start);
    if (end == std::u16string::npos) end = path.size();
    // Empty levels, as in "a//b", are skipped. For "src\a.o" the tries are "src", then "src/a.o"
    // with the name "a.o".
    if (end > start &&
        MatchesLevel(path.substr(0, end), std::u16string_view(path).substr(start, end - start))) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace vorpa::tool
