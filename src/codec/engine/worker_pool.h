// A fixed set of worker threads taking tasks first in, first out. Each task
// learns the index of the worker that runs it (for per-worker state). Tasks
// run only while the pool serves: once it is cancelled (or destroyed), what
// is queued is dropped and only the tasks already running finish.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vorpa::engine {

class CWorkerPool {
 public:
  using Task = std::function<void(unsigned worker)>;

  explicit CWorkerPool(unsigned workers);
  ~CWorkerPool();  // cancels, then joins
  CWorkerPool(const CWorkerPool&) = delete;
  CWorkerPool& operator=(const CWorkerPool&) = delete;

  // Dropped unrun once the pool is cancelled.
  void Submit(Task task);
  // For a run that has failed: drops the queued tasks and every later one,
  // and lets the workers end behind the tasks they are running. Whoever
  // waits for a dropped task's result waits for ever.
  void Cancel();
  unsigned Size() const { return static_cast<unsigned>(m_threads.size()); }

 private:
  void Work(unsigned worker);

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Task> m_tasks;
  bool m_bCancelled = false;
  std::vector<std::thread> m_threads;
};

}  // namespace vorpa::engine
