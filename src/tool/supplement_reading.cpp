#include "tool/supplement_reading.h"

#include <algorithm>
#include <utility>

namespace vorpa::tool {

CSupplementReading::CSupplementReading()
    : m_reader([this](NodeRecord&& record) { m_records.push_back(std::move(record)); }) {}

void CSupplementReading::Feed(std::string_view bytes) {
  if (!m_bDecided) {
    const std::size_t wanted = kSupplementHeader.size() - m_strStart.size();
    m_strStart.append(bytes.substr(0, wanted));
    bytes.remove_prefix(std::min(wanted, bytes.size()));
    if (m_strStart.size() < kSupplementHeader.size() && kSupplementHeader.starts_with(m_strStart)) {
      return;
    }
    m_bDecided = true;
    m_bSupplement = m_strStart == kSupplementHeader;
    if (m_bSupplement) m_reader.Feed(m_strStart);
  }
  if (m_bSupplement) m_reader.Feed(bytes);
}

CSupplementReading::State CSupplementReading::Finish() {
  if (!m_bDecided || !m_bSupplement) return State::kNone;
  return m_reader.Finish() ? State::kRead : State::kMalformed;
}

}  // namespace vorpa::tool
