/*
 * Runs tasks on a fixed set of threads that share one locked queue.
 */
#include "codec/worker_pool.h"

#include "codec/byte_stream.h"

namespace vorpa::engine {

unsigned DefaultThreadCount() {
  const unsigned count = std::thread::hardware_concurrency();
  // The library reports 0 when it cannot tell the count.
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
  {
    std::lock_guard lock(m_mutex);
    m_bStopping = true;
  }
  m_wake.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

void CWorkerPool::Submit(Task task) {
  {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_one();
}

void CWorkerPool::Work(unsigned worker) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_bStopping || !m_tasks.empty(); });
      // Empty here means stopping, so tasks queued before destruction still run first.
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    // Runs unlocked, so other workers can take tasks meanwhile. An exception escaping the task
    // would end the process.
    task(worker);
  }
}

}  // namespace vorpa::engine
