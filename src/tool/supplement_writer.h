// The archive's supplement as a backup writes it: each line surveyed is
// compressed at once into memory (the text shrinks about tenfold), and the
// whole stream goes after the package once that is complete. Only where the
// platform has a tree's nodes (not on Windows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/parallel_compressor.h"
#include "package/backup_plan.h"
#include "platform/byte_stream.h"
#include "platform/filesystem.h"
#include "tool/tree_survey.h"

namespace vorpa::tool {

class CSupplementWriter {
 public:
  CSupplementWriter(unsigned threads, int level);

  // A file just stored from `path`, its package entry `entryPath`, with its
  // times as the plan saw them before it was read (reading moves the
  // access time); passed over when it is no regular file any more.
  void AddStoredFile(const std::u16string& path, const std::u16string& entryPath,
                     const platform::FileStatus& planned);
  // The plan's links and folders, after its files.
  void AddNodesOf(const CBackupPlan& plan);
  // The stream's end, and its bytes into `archive`.
  void WriteTo(platform::IByteSink& archive);

 private:
  class CMemorySink final : public platform::IByteSink {
   public:
    void Write(const void* data, std::size_t size) override;
    std::vector<std::uint8_t> bytes;
  };

  void Take(const std::string& line);

  CMemorySink m_compressed;
  engine::CParallelCompressor m_compressor;
  CTreeSurvey m_survey;
};

}  // namespace vorpa::tool
