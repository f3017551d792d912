#include "tool/engine_output.h"

#include "platform/file.h"
#include "platform/file_stream.h"
#include "platform/replacing_file.h"
#include "platform/standard_output.h"

namespace vorpa::tool {
namespace {

class CStandardOutputSink : public platform::IByteSink {
 public:
  void Write(const void* data, std::size_t size) override {
    platform::WriteStandardOutput(data, size);
  }
};

}  // namespace

EngineOutput WriteThroughEngine(const std::u16string& target,
                                const std::optional<platform::FileStamp>& stamp,
                                const Producer& produce) {
  // Others may read and write the target meanwhile, as with the codec; it
  // is replaced whole, or left as it was.
  platform::CReplacingFile file;
  if (target.empty() || !file.Create(target, platform::ShareMode::kReadWrite)) {
    return EngineOutput::kNotOpened;
  }
  platform::CFileSink sink(file.GetFile());
  if (!produce(sink)) return EngineOutput::kFailed;  // abandoned as the codec's target is
  // As bzip2 does, without failing the output where the system refuses.
  if (stamp) platform::ApplyFileStamp(file.GetFile(), *stamp);
  file.Commit();
  return EngineOutput::kWritten;
}

EngineOutput WriteToStandardOutput(const Producer& produce) {
  CStandardOutputSink sink;
  return produce(sink) ? EngineOutput::kWritten : EngineOutput::kFailed;
}

}  // namespace vorpa::tool
