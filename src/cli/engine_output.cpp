/*
 * Lends a producer a byte sink on a newly created file and reports how far the writing came.
 */
#include "cli/engine_output.h"

#include "platform/file.h"

namespace vorpa::cli {
namespace {

// Holds a reference only, so the file must outlive the sink.
class CFileSink : public engine::IByteSink {
 public:
  explicit CFileSink(platform::CFile& file) : m_file(file) {}
  void Write(const void* data, std::size_t size) override { m_file.Write(data, size); }

 private:
  platform::CFile& m_file;
};

}  // namespace

EngineOutput WriteThroughEngine(const std::u16string& target,
                                const std::function<bool(engine::IByteSink&)>& produce) {
  platform::CFile file;
  // Others may read and write the target meanwhile, as with the codec.
  if (!file.CreateForWriting(target, platform::ShareMode::kReadWrite)) {
    return EngineOutput::kNotOpened;
  }
  CFileSink sink(file);
  // A producer that returns false, or throws, leaves before Flush and Close; kWritten is reported
  // only after both.
  if (!produce(sink)) return EngineOutput::kFailed;
  file.Flush();
  file.Close();
  return EngineOutput::kWritten;
}

}  // namespace vorpa::cli
