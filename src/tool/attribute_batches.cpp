/*
 * Files gather in m_batch until it is full or Finish is called, and RunBatch then sets their
 * attributes, on the calling thread or across the pool. Each error lands in its own File, and
 * failures are collected only after the whole batch is done, by walking it from the front. That
 * keeps them in the order of Add, whichever thread handled a file.
 */
#include "tool/attribute_batches.h"

#include <latch>

namespace vorpa::tool {
namespace {

constexpr std::size_t kBatchFiles = 4096;

}  // namespace

CAttributeBatches::CAttributeBatches(platform::CBeneathFolders& folders, unsigned workers)
    : m_folders(folders) {
  // With 0 or 1 workers there is no pool, and RunBatch works through the caller's hold instead.
  if (workers > 1) {
    for (unsigned worker = 0; worker < workers; ++worker) {
      m_workerFolders.push_back(std::make_unique<platform::CBeneathFolders>(folders.GetTarget()));
    }
    m_pPool = std::make_unique<engine::CWorkerPool>(workers);
  }
  m_batch.reserve(kBatchFiles);
}

CAttributeBatches::~CAttributeBatches() = default;

void CAttributeBatches::Add(std::size_t index, std::u16string relative,
                            platform::NodeAttributes attributes) {
  m_batch.push_back({index, std::move(relative), attributes});
  if (m_batch.size() == kBatchFiles) RunBatch();
}

void CAttributeBatches::RunBatch() {
  if (!m_pPool) {
    for (File& file : m_batch) {
      file.nOsError =
          platform::SetNodeAttributesBeneath(m_folders, file.strRelative, file.attributes);
    }
  } else {
    // Each worker takes every n-th file of the batch.
    const unsigned workers = m_pPool->Size();
    // Waiting on this keeps the batch and the latch itself, which the jobs use by reference, in
    // place until the last part has counted down.
    std::latch done(workers);
    for (unsigned part = 0; part < workers; ++part) {
      m_pPool->Submit([this, part, workers, &done](unsigned worker) {
        platform::CBeneathFolders& folders = *m_workerFolders[worker];
        // With 4 workers, part 1 takes files 1, 5, 9 and so on; no two parts meet in one File, so
        // no lock is needed.
        for (std::size_t at = part; at < m_batch.size(); at += workers) {
          File& file = m_batch[at];
          file.nOsError =
              platform::SetNodeAttributesBeneath(folders, file.strRelative, file.attributes);
        }
        done.count_down();
      });
    }
    done.wait();
  }
  for (const File& file : m_batch) {
    if (file.nOsError != 0) m_failures.push_back({file.nIndex, file.strRelative, file.nOsError});
  }
  m_batch.clear();
}

std::vector<CAttributeBatches::Failure> CAttributeBatches::Finish() {
  if (!m_batch.empty()) RunBatch();
  return std::move(m_failures);
}

}  // namespace vorpa::tool
