// What both backends' replacing files share: the order of closing and
// putting in place, and abandoning on every failure.
#include "platform/replacing_file.h"

#include "platform/filesystem.h"

namespace vorpa::platform {

void CReplacingFile::Close(Durability durability) {
  if (!m_file.IsOpen()) return;
  try {
    if (durability == Durability::kEachFile || !CanFlushFileSystem()) m_file.Flush();
    m_file.Close();
  } catch (...) {
    Abandon();
    throw;
  }
}

void CReplacingFile::Commit(Durability durability) {
  if (!m_pTarget) return;
  Close(durability);
  try {
    PutInPlace(durability);
  } catch (...) {
    Abandon();
    throw;
  }
  Abandon();  // nothing is left to drop once in place: this lets go of the folder
}

StagedFile CReplacingFile::Stage(Durability durability) {
  Close(durability);
  StagedFile staged{TemporaryPathHandedOver()};
  Abandon();  // nothing is left to drop: this lets go of the folder
  return staged;
}

}  // namespace vorpa::platform
