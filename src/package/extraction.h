// Writing one file of a package below a target folder: where it goes, the
// folders it needs, and its replacement whole. CTarEntry::Extract and the
// tool's streaming restore both write through here, so both place and
// replace files by the same rules. Package layer.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/beneath_folders.h"
#include "platform/file.h"
#include "platform/replacing_file.h"

namespace vorpa {

// The path below a target folder that a file `name` of relative folder
// `folder` is written to (the folder, a separator unless it is empty or ends
// with one, the name); nullopt when extraction refuses it by its name or
// folder alone.
std::optional<std::u16string> PlacedPathOf(const std::u16string& name,
                                           const std::u16string& folder);

// Creates every level of `folder` below `base` (which ends with a
// separator), parents first; failures show up at the open.
void CreateFoldersBeneath(const std::u16string& base, const std::u16string& folder);

struct ExtractRequest {
  const std::u16string& target;
  const std::u16string& name;
  const std::u16string& folder;
  bool bCreateFolders;
  platform::Durability durability = platform::Durability::kEachFile;
  // The target held for a whole restore (its target is `target`); null: one
  // is opened for this file alone.
  platform::CBeneathFolders* pFolders = nullptr;
  // Set: the written file is staged here instead of taking its name (no
  // notification yet); CReplacingFile::PlaceStaged or DropStaged ends it.
  platform::StagedFile* pStaged = nullptr;
  // The folder lies in a staged folder nobody sees yet: a free name is
  // written in place, and nothing is told (the caller tells of it once the
  // staged folder has its name).
  bool bInStagedFolder = false;
};

// Puts the file's contents into the temporary file; raises what writing raises.
using ContentsWriter = std::function<void(platform::CFile& file)>;

enum class ExtractRefusal {
  kNone,
  kOutside,
  kNameTooLong,  // inside, but a level is longer than the platform's names
  kNotCreated,
};

// Why PlacedPathOf refuses a name and folder: kOutside, kNameTooLong, or
// kNotCreated for a name this system cannot give a file (`pOsError` says why).
ExtractRefusal RefusalOf(const std::u16string& name, const std::u16string& folder,
                         int* pOsError = nullptr);

// What a file put in place tells its listeners (WM_TAR_FILE_EXTRACTED with
// its full path).
void TellExtracted(const std::u16string& fullPath);

// Writes the file beside its path and renames it over the path whole, then
// sends WM_TAR_FILE_EXTRACTED with its full path. A refusal (the file would
// not lie inside the target, or cannot be created, a name this system cannot
// give among them; `osError` says why) is
// returned and sends nothing; a failure to write, flush or put it in place
// raises CFileException and leaves the path as it was.
ExtractRefusal ExtractFile(const ExtractRequest& request, const ContentsWriter& write,
                           int& osError);

}  // namespace vorpa
