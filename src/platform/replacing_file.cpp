// What both backends' replacing files share: the order of closing and
// putting in place, and abandoning on every failure.
#include "platform/replacing_file.h"

namespace vorpa::platform {

void CReplacingFile::Close() {
  if (!m_file.IsOpen()) return;
  try {
    m_file.Flush();
    m_file.Close();
  } catch (...) {
    Abandon();
    throw;
  }
}

void CReplacingFile::Commit() {
  if (!m_pTarget) return;
  Close();
  try {
    PutInPlace();
  } catch (...) {
    Abandon();
    throw;
  }
  Abandon();  // nothing is left to drop once in place: this lets go of the folder
}

}  // namespace vorpa::platform
