/*
 * Lets many threads share one store connection: each caller queues a job that lives on its own
 * stack and sleeps, while one worker thread takes the whole queue and runs it as a transaction.
 * The mutex guards the queue and the flags, and is released during store work so that new jobs can
 * gather for the next batch.
 */
#include "server/write_queue.h"

#include <algorithm>
#include <chrono>

namespace bp::server {

namespace {

constexpr int kRetries = 4;

bool retryable(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const DbError& e) {
    return e.retryable;
  } catch (...) {
    return false;
  }
}

}  // namespace

// thread_ is declared last, so the connection, mutex and queue exist before loop() can touch them.
WriteQueue::WriteQueue(const DbOptions& options) : db_(openDb(options)), thread_([this] { loop(); }) {}

WriteQueue::~WriteQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WriteQueue::run(const std::function<void(Db&)>& body) {
  Job job;
  job.body = &body;
  std::unique_lock lock(mutex_);
  queue_.push_back(&job);
  wake_.notify_one();
  job.finished.wait(lock, [&] { return job.done; });
  if (job.error) std::rethrow_exception(job.error);
}

void WriteQueue::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // An empty queue gets past the wait only when stopping, so jobs queued earlier are still
    // committed before the thread ends.
    if (queue_.empty()) return;
    std::vector<Job*> batch;
    batch.swap(queue_);
    lock.unlock();
    commit(batch);
    lock.lock();
    // Notified under the lock: a waiter that sees `done` returns and its job is gone.
    for (Job* job : batch) {
      job->done = true;
      job->finished.notify_one();
    }
  }
}

void WriteQueue::commit(std::vector<Job*> jobs) {
  int retries = 0;
  while (!jobs.empty()) {
    Job* running = nullptr;
    try {
      db_->begin(true);
      for (Job* job : jobs) {
        running = job;
        (*job->body)(*db_);
      }
      running = nullptr;
      db_->commit();
      return;
    } catch (...) {
      std::exception_ptr error = std::current_exception();
      try {
        db_->rollback();
      } catch (...) {
      }
      if (retryable(error) && retries < kRetries) {
        // Waits 1, 2, 4 and then 8 ms; a fifth retryable failure in a row is treated as final.
        std::this_thread::sleep_for(std::chrono::milliseconds(1 << retries++));
        continue;
      }
      retries = 0;
      // A failed begin or commit leaves nothing durable; a failed body is left out and the rest redone.
      if (!running) {
        for (Job* job : jobs) job->error = error;
        return;
      }
      running->error = error;
      std::erase(jobs, running);
    }
  }
}

}  // namespace bp::server
