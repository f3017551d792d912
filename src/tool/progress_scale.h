// The notifications carry 32-bit counts; the tool's sizes are 64-bit. Both
// sides are shifted alike, so the window's bar stays right past 4 GiB
// (sizes below 2 GiB pass unchanged).
#pragma once

#include <bit>
#include <cstdint>

#include "platform/window.h"

namespace vorpa::tool {

class CProgressScale {
 public:
  explicit CProgressScale(std::uint64_t total)
      : m_nShift(static_cast<int>(std::bit_width(total) > 31 ? std::bit_width(total) - 31 : 0)),
        m_nTotal(total) {}
  platform::WParam Total() const { return static_cast<platform::WParam>(m_nTotal >> m_nShift); }
  platform::LParam Done(std::uint64_t done) const {
    return static_cast<platform::LParam>(done >> m_nShift);
  }

 private:
  int m_nShift;
  std::uint64_t m_nTotal;
};

}  // namespace vorpa::tool
