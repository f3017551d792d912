// The stored owners, modes and times of a restored tree's files, given on
// several threads: each file's calls are apart from every other's, and for
// a tree of small files they cost as much as writing the files did. Each
// worker resolves paths beneath a hold on the target of its own, and the
// files go in batches, so that memory stays the same for any tree.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/worker_pool.h"
#include "platform/beneath_folders.h"
#include "platform/tree_nodes.h"

namespace vorpa::tool {

class CAttributeBatches {
 public:
  // `folders` is the caller's hold on the target, used alone with one worker.
  CAttributeBatches(platform::CBeneathFolders& folders, unsigned workers);
  ~CAttributeBatches();
  CAttributeBatches(const CAttributeBatches&) = delete;
  CAttributeBatches& operator=(const CAttributeBatches&) = delete;

  // `index` names the file in the failures.
  void Add(std::size_t index, std::u16string relative, platform::NodeAttributes attributes);

  struct Failure {
    std::size_t nIndex;
    std::u16string strRelative;
    int nOsError;
  };
  // Waits until every file added has its attributes; the failures in the
  // order the files were added.
  std::vector<Failure> Finish();

 private:
  struct File {
    std::size_t nIndex;
    std::u16string strRelative;
    platform::NodeAttributes attributes;
    int nOsError = 0;
  };
  void RunBatch();

  platform::CBeneathFolders& m_folders;
  std::vector<std::unique_ptr<platform::CBeneathFolders>> m_workerFolders;
  std::unique_ptr<engine::CWorkerPool> m_pPool;
  std::vector<File> m_batch;
  std::vector<Failure> m_failures;
};

}  // namespace vorpa::tool
