/*
 * Runs queued tasks on a fixed set of threads, started in submission order. Submit and Cancel
 * change the queue and the cancel flag under one mutex, then wake the workers waiting on them.
 * Cancelling is final: queued tasks are dropped and later ones ignored, while running ones finish
 * before the destructor's joins return.
 */
#include "engine/worker_pool.h"

#include "engine/byte_stream.h"

namespace vorpa::engine {

unsigned DefaultThreadCount() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : count;
}

CWorkerPool::CWorkerPool(unsigned workers) {
  if (workers == 0) workers = 1;
  m_threads.reserve(workers);
  try {
    for (unsigned i = 0; i < workers; ++i) m_threads.emplace_back([this, i] { Work(i); });
  } catch (...) {
    if (m_threads.empty()) throw;  // with at least one worker the pool still serves
  }
}

CWorkerPool::~CWorkerPool() {
  Cancel();
  for (std::thread& thread : m_threads) thread.join();
}

void CWorkerPool::Submit(Task task) {
  {
    std::lock_guard lock(m_mutex);
    if (m_bCancelled) return;
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_one();
}

void CWorkerPool::Cancel() {
  std::deque<Task> dropped;  // destroyed outside the lock: a task may hold anything
  {
    std::lock_guard lock(m_mutex);
    m_bCancelled = true;
    dropped.swap(m_tasks);
  }
  m_wake.notify_all();
}

void CWorkerPool::Work(unsigned worker) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_bCancelled || !m_tasks.empty(); });
      if (m_bCancelled) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    // Runs without the lock, so other workers can fetch tasks meanwhile. An exception leaving the
    // task would end the process.
    task(worker);
  }
}

}  // namespace vorpa::engine
