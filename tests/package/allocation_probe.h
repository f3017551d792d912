// Records the largest single request to operator new while a probe is
// armed, so a test can show that a load reserved no more than the file holds.
#pragma once

#include <cstddef>

namespace vorpa::test {

class CAllocationProbe {
 public:
  CAllocationProbe();
  ~CAllocationProbe();
  std::size_t LargestRequest() const;
};

}  // namespace vorpa::test
