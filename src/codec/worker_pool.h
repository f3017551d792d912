// A fixed set of worker threads taking tasks first in, first out. Each task
// learns the index of the worker that runs it (for per-worker state).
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
  ~CWorkerPool();  // runs what is queued, then joins
  CWorkerPool(const CWorkerPool&) = delete;
  CWorkerPool& operator=(const CWorkerPool&) = delete;

  void Submit(Task task);
  unsigned Size() const { return static_cast<unsigned>(m_threads.size()); }

 private:
  void Work(unsigned worker);

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Task> m_tasks;
  bool m_bStopping = false;
  std::vector<std::thread> m_threads;
};

}  // namespace vorpa::engine
