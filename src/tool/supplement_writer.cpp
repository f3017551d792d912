/*
 * Turns the stored files and the plan's links and folders into supplement lines, compressed in
 * memory as they come. The constructor writes the header, stored files are added first, then the
 * plan's nodes, and WriteTo closes the stream and hands it over. Nodes that no longer match the
 * plan are left out silently.
 */
#include "tool/supplement_writer.h"

#include "platform/tree_nodes.h"

namespace vorpa::tool {

void CSupplementWriter::CMemorySink::Write(const void* data, std::size_t size) {
  const auto* first = static_cast<const std::uint8_t*>(data);
  bytes.insert(bytes.end(), first, first + size);
}

CSupplementWriter::CSupplementWriter(unsigned threads, int level)
    : m_compressor({.threads = threads, .progress = {}, .level = level}, m_compressed),
      m_survey([this](const std::string& line) { Take(line); }) {
  // Written in the body, once the compressor and its sink exist, so that the header precedes every
  // surveyed line.
  Take(std::string(kSupplementHeader));
}

void CSupplementWriter::AddStoredFile(const std::u16string& path, const std::u16string& entryPath,
                                      const platform::FileStatus& planned) {
  platform::NodeStatus status;
  if (platform::ReadNodeStatus(path, status) != 0 || status.kind != platform::NodeKind::kFile) {
    return;
  }
  // Mode, owner and the rest come from the node as it is now; just the two times are taken from
  // the plan.
  status.lastWrite = {planned.nLastWriteTime, planned.nLastWriteNanoseconds};
  status.lastAccess = {planned.nLastAccessTime, planned.nLastAccessNanoseconds};
  m_survey.AddFile(entryPath, status);
}

void CSupplementWriter::AddNodesOf(const CBackupPlan& plan) {
  const std::u16string& base = plan.GetBaseFolder();
  for (const std::u16string& link : plan.GetLinks()) {
    platform::NodeStatus status;
    std::string text;
    // A link replaced by something else since the plan, or whose text cannot be read, gets no
    // record.
    if (platform::ReadNodeStatus(base + link, status) == 0 &&
        status.kind == platform::NodeKind::kSymbolicLink &&
        platform::ReadSymbolicLinkText(base + link, text) == 0) {
      m_survey.AddSymbolicLink(link, status, text);
    }
  }
  for (const std::u16string& folder : plan.GetSubFolders()) {
    platform::NodeStatus status;
    if (platform::ReadNodeStatus(base + folder, status) == 0 &&
        status.kind == platform::NodeKind::kFolder) {
      m_survey.AddFolder(folder, status);
    }
  }
}

void CSupplementWriter::WriteTo(platform::IByteSink& archive) {
  Take(std::string(kSupplementTrailer));
  // Finish must come before the copy, since the compressor may still hold data that has not
  // reached the memory sink.
  m_compressor.Finish();
  archive.Write(m_compressed.bytes.data(), m_compressed.bytes.size());
}

void CSupplementWriter::Take(const std::string& line) {
  m_compressor.Write(line.data(), line.size());
}

}  // namespace vorpa::tool
