// --exclude: shell patterns (*, ?, [...]) on a path relative to the backed-up
// folder, as tar takes them. A pattern matches a path whole, or, without a
// "/", any one level of it; a folder that matches leaves out all below it.
#pragma once

#include <string>
#include <vector>

namespace vorpa::tool {

// Whether `text` matches the shell pattern `pattern` whole.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view text);

class CExclusion {
 public:
  explicit CExclusion(std::vector<std::u16string> patterns) : m_patterns(std::move(patterns)) {}
  bool IsEmpty() const { return m_patterns.empty(); }
  // `relative` with "/" or "\" between the levels.
  bool Excludes(const std::u16string& relative) const;

 private:
  bool MatchesLevel(const std::u16string& path, std::u16string_view name) const;
  std::vector<std::u16string> m_patterns;
};

}  // namespace vorpa::tool
