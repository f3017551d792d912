// The files a restore has staged, in the order staged: in memory up to a
// few MiB, past that in an unnamed file in the temporary folder (it goes
// whatever ends the process), so that staging millions of files over an
// existing tree takes no more memory than staging a few thousand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/replacing_file.h"
#include "tool/restore_selection.h"

namespace vorpa::tool {

class CStagedList {
 public:
  struct Entry {
    std::u16string strRelative;  // folder and name, as placed beneath the target
    platform::StagedFile file;   // none: an image already there
    std::uint64_t nSize = 0;
    EntryFate fate = EntryFate::kWrite;  // kKeptImage: counted as restored, told as left
  };

  // Raises CFileException when the unnamed file cannot take the entry.
  void Push(Entry entry);
  std::uint64_t Size() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  // Hands every entry over in the order pushed, each once, and empties the
  // list. What cannot be read back of the unnamed file is not handed over.
  void Drain(const std::function<void(Entry&)>& take);

 private:
  void Spill(const Entry& entry);
  void DrainSpilled(const std::function<void(Entry&)>& take);

  std::vector<Entry> m_held;
  std::size_t m_nHeldBytes = 0;
  platform::CFile m_spill;
  bool m_bSpillRefused = false;  // no unnamed file could be made: all in memory
  std::string m_strPending;      // encoded entries not yet written
  std::uint64_t m_nSpilled = 0;
  std::uint64_t m_nCount = 0;
};

}  // namespace vorpa::tool
