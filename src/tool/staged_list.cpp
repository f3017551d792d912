/*
 * Holds staged entries in a vector until their estimated cost reaches 4 MiB, then encodes further
 * ones into an unnamed file through a 256 KiB buffer. Once one entry is spilled, later ones follow
 * it there, so draining memory first and the file second keeps the order pushed. If the file
 * cannot be created, the list stays in memory for good.
 */
#include "tool/staged_list.h"

#include <cstring>

#include "platform/filesystem.h"

namespace vorpa::tool {
namespace {

constexpr std::size_t kHeldBytes = std::size_t{4} << 20;
constexpr std::size_t kWriteChunk = std::size_t{256} << 10;

// An estimate: string capacities count two bytes a unit, and a short string stored inside the
// object is counted twice.
std::size_t CostOf(const CStagedList::Entry& entry) {
  return sizeof(entry) +
         2 * (entry.strRelative.capacity() + entry.file.strTemporaryPath.capacity());
}

// Copies the value's bytes in the machine's own order; the same process reads them back.
template <typename Value>
void Put(std::string& out, Value value) {
  char bytes[sizeof(Value)];
  std::memcpy(bytes, &value, sizeof(Value));
  out.append(bytes, sizeof(Value));
}

// The length goes first, in units and not bytes: "ab" takes 4 + 4 bytes.
void PutText(std::string& out, const std::u16string& text) {
  Put(out, static_cast<std::uint32_t>(text.size()));
  out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

// Reads the unnamed file back in order, a chunk at a time.
class CSpillReader {
 public:
  explicit CSpillReader(platform::CFile& file) : m_file(file) {}
  // Fills all `count` bytes or returns false at the file's end. A value may straddle two chunks:
  // with 3 bytes left and 8 wanted, it copies 3, refills and copies 5.
  bool Take(void* out, std::size_t count) {
    auto* bytes = static_cast<char*>(out);
    while (count > 0) {
      if (m_nAt == m_strBuffer.size()) {
        m_strBuffer.resize(kWriteChunk);
        m_strBuffer.resize(m_file.Read(m_strBuffer.data(), m_strBuffer.size()));
        m_nAt = 0;
        if (m_strBuffer.empty()) return false;
      }
      const std::size_t part = std::min(count, m_strBuffer.size() - m_nAt);
      std::memcpy(bytes, m_strBuffer.data() + m_nAt, part);
      m_nAt += part;
      bytes += part;
      count -= part;
    }
    return true;
  }
  bool TakeText(std::u16string& text) {
    std::uint32_t length = 0;
    if (!Take(&length, sizeof(length))) return false;
    text.resize(length);
    return Take(text.data(), length * sizeof(char16_t));
  }

 private:
  platform::CFile& m_file;
  std::string m_strBuffer;
  std::size_t m_nAt = 0;
};

}  // namespace

void CStagedList::Push(Entry entry) {
  ++m_nCount;
  if (m_nSpilled == 0 && (m_nHeldBytes < kHeldBytes || m_bSpillRefused)) {
    m_nHeldBytes += CostOf(entry);
    m_held.push_back(std::move(entry));
    return;
  }
  if (!m_spill.IsOpen() && !m_spill.CreateUnnamed(platform::GetTempFolder())) {
    m_bSpillRefused = true;  // memory it is, then
    m_held.push_back(std::move(entry));
    return;
  }
  Spill(entry);
}

void CStagedList::Spill(const Entry& entry) {
  PutText(m_strPending, entry.strRelative);
  PutText(m_strPending, entry.file.strTemporaryPath);
  Put(m_strPending, entry.nSize);
  Put(m_strPending, static_cast<std::uint8_t>(entry.fate));
  ++m_nSpilled;
  // Tested after a whole entry is encoded, so a write may exceed the chunk size.
  if (m_strPending.size() >= kWriteChunk) {
    m_spill.Write(m_strPending.data(), m_strPending.size());
    m_strPending.clear();
  }
}

void CStagedList::Drain(const std::function<void(Entry&)>& take) {
  for (Entry& entry : m_held) take(entry);
  m_held.clear();
  m_nHeldBytes = 0;
  if (m_nSpilled > 0) DrainSpilled(take);
  m_nSpilled = 0;
  m_nCount = 0;
  m_strPending.clear();
  m_spill = platform::CFile();  // an unnamed file goes as it closes
}

void CStagedList::DrainSpilled(const std::function<void(Entry&)>& take) {
  // The tail that never filled a chunk must reach the file before reading starts.
  if (!m_strPending.empty()) m_spill.Write(m_strPending.data(), m_strPending.size());
  m_strPending.clear();
  m_spill.Seek(0);
  CSpillReader reader(m_spill);
  for (std::uint64_t left = m_nSpilled; left > 0; --left) {
    Entry entry;
    std::uint8_t fate = 0;
    // The fields must be read in the order Spill wrote them.
    if (!reader.TakeText(entry.strRelative) || !reader.TakeText(entry.file.strTemporaryPath) ||
        !reader.Take(&entry.nSize, sizeof(entry.nSize)) || !reader.Take(&fate, sizeof(fate))) {
      return;
    }
    entry.fate = static_cast<EntryFate>(fate);
    take(entry);
  }
}

}  // namespace vorpa::tool
