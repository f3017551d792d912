/*
 * Decides from the first bytes whether a supplement follows the package, then checks it as it
 * arrives while keeping its text. Feed may be called with pieces of any size; Finish gives the
 * verdict, and the records are parsed again from the kept text on demand.
 */
#include "tool/supplement_reading.h"

#include <algorithm>
#include <utility>

namespace vorpa::tool {

// The checking reader drops its records, as it serves just to tell whether the text is well
// formed.
CSupplementReading::CSupplementReading() : m_check([](NodeRecord&&) {}) {}

void CSupplementReading::Feed(std::string_view bytes) {
  if (!m_bDecided) {
    const std::size_t wanted = kSupplementHeader.size() - m_strStart.size();
    m_strStart.append(bytes.substr(0, wanted));
    bytes.remove_prefix(std::min(wanted, bytes.size()));
    // A start that still matches but is shorter than the header decides nothing yet, so a header
    // split over several calls is recognised.
    if (m_strStart.size() < kSupplementHeader.size() && kSupplementHeader.starts_with(m_strStart)) {
      return;
    }
    m_bDecided = true;
    m_bSupplement = m_strStart == kSupplementHeader;
    if (m_bSupplement) Take(m_strStart);
  }
  if (m_bSupplement) Take(bytes);
}

CSupplementReading::State CSupplementReading::Finish() {
  // Bytes that end inside the header count as no supplement, not as a malformed one.
  if (!m_bDecided || !m_bSupplement) return State::kNone;
  return m_check.Finish() ? State::kRead : State::kMalformed;
}

void CSupplementReading::Take(std::string_view bytes) {
  // Past a malformed line nothing more is kept: it is refused anyway.
  if (m_check.Feed(bytes)) m_strText.append(bytes);
}

void CSupplementReading::ForEachRecord(const std::function<void(NodeRecord&&)>& use) const {
  CSupplementReader reader(use);
  reader.Feed(m_strText);
  reader.Finish();
}

std::vector<NodeRecord> CSupplementReading::Records() const {
  std::vector<NodeRecord> records;
  ForEachRecord([&records](NodeRecord&& record) { records.push_back(std::move(record)); });
  return records;
}

}  // namespace vorpa::tool
