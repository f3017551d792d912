// The supplement behind a package, as restore and verify take it from the
// bytes that follow the package: none (an archive of the library's, or
// bytes of no supplement, which the library's restore passes over too), or
// every record of a supplement that reads whole. A supplement that does
// not read whole refuses the archive.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tool/tree_supplement.h"

namespace vorpa::tool {

// The records are kept as the text they came in (a few dozen bytes a node,
// a quarter of what parsed records take) and read again for each use.
class CSupplementReading {
 public:
  enum class State { kNone, kRead, kMalformed };

  CSupplementReading();

  void Feed(std::string_view bytes);
  State Finish();
  // Once Finish said kRead: each record in the order written (files, links,
  // folders).
  void ForEachRecord(const std::function<void(NodeRecord&&)>& use) const;
  std::vector<NodeRecord> Records() const;

 private:
  void Take(std::string_view bytes);

  std::string m_strStart;  // the first bytes, until they say what follows
  bool m_bDecided = false;
  bool m_bSupplement = false;
  std::string m_strText;      // the supplement as it came
  CSupplementReader m_check;  // whether it reads whole
};

}  // namespace vorpa::tool
