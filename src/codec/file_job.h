// One file in, one file (or a stream) out, through a bzip2 engine: the
// codec's file contract, the same for the library's engine and the tool's.
// The job opens the source, names and starts the target beside its final
// name, runs the engine, and puts the target in place only when it is
// whole; it tells the two opens' failures and the end as the codec does.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/byte_stream.h"
#include "platform/file.h"

namespace vorpa {

class IFileEngine {
 public:
  virtual ~IFileEngine() = default;
  // Turns the source, open at its start, into `target`. Sends its own
  // progress and a WM_BZ_ERROR for its own failures; true when the whole
  // output is written. Raises what the files raise.
  virtual bool Run(platform::CFile& source, platform::IByteSink& target) = 0;
};

enum class FileJobKind { kCompress, kDecompress };

struct FileJob {
  FileJobKind kind = FileJobKind::kCompress;
  std::u16string_view source;
  // Instead of opening `source`: a source already open (standard input),
  // read once from where it stands. The job closes it.
  platform::CFile* pOpenSource = nullptr;
  // Called on the source as soon as it is open, before anything is read.
  std::function<void(const platform::CFile& source)> sourceOpened;
  // The target file's path, decided once the source is open (a
  // decompression names it after the source's full path); empty when no
  // name is left, which fails as a target that cannot be opened.
  std::function<std::u16string(const platform::CFile& source)> target;
  // Instead of a file: the engine writes here and nothing is put in place.
  platform::IByteSink* pStream = nullptr;
  // Called on the complete target file before it takes its name.
  std::function<void(platform::CFile& target)> beforePlacing;
  // False: a failed target file is dropped even where its name was free
  // (the library keeps what was written there, as a write in place would).
  bool bKeepPartial = true;
  // True: the target takes its name only while no file has it, to the end
  // (an output refused without -f stays refused).
  bool bOnlyWhereFree = false;
  // Receives the system's error when the source or the target does not
  // open, for a caller that names it.
  int* pOpenError = nullptr;
};

enum class FileJobResult {
  kDone,
  kSourceNotOpened,  // told
  kTargetNotOpened,  // told
  kFailed,           // the engine said so and told why; the final name is as it was
};

// Runs `engine` on the job. `targetPath` (if given) receives the path of the
// target file once it was created. Raises what the files raise; the target
// is then abandoned.
FileJobResult RunFileJob(const FileJob& job, IFileEngine& engine,
                         std::u16string* targetPath = nullptr);

}  // namespace vorpa
