// The supplement behind a package, as restore and verify take it from the
// bytes that follow the package: none (an archive of the library's, or
// bytes of no supplement, which the library's restore passes over too), or
// every record of a supplement that reads whole. A supplement that does
// not read whole refuses the archive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tool/tree_supplement.h"

namespace vorpa::tool {

class CSupplementReading {
 public:
  enum class State { kNone, kRead, kMalformed };

  CSupplementReading();

  void Feed(std::string_view bytes);
  State Finish();
  // Once Finish said kRead: in the order written (files, links, folders).
  std::vector<NodeRecord>& Records() { return m_records; }

 private:
  std::string m_strStart;  // the first bytes, until they say what follows
  bool m_bDecided = false;
  bool m_bSupplement = false;
  std::vector<NodeRecord> m_records;
  CSupplementReader m_reader;
};

}  // namespace vorpa::tool
