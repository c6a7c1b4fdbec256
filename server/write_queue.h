// Group commit: writes run on one store connection, and those that arrive while a transaction is
// being made durable share the next one, so many requests pay for one sync of the disk. Made for
// SQLite, whose file takes one writer at a time anyway.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/db.h"

namespace bp::server {

class WriteQueue {
 public:
  explicit WriteQueue(const DbOptions& options);
  // Finishes every write already queued.
  ~WriteQueue();
  WriteQueue(const WriteQueue&) = delete;
  WriteQueue& operator=(const WriteQueue&) = delete;

  // Runs `body` in a write transaction together with the other writes waiting at the time, and
  // returns only once that transaction is committed and durable. When `body` throws, its own work
  // is undone, the others in the transaction go on without it, and the error is rethrown here.
  // `body` may run more than once (the transaction is redone when another body fails or the store
  // asks for a retry), so it must set every result it reports afresh on each run.
  void run(const std::function<void(Db&)>& body);

 private:
  struct Job {
    const std::function<void(Db&)>* body = nullptr;
    std::exception_ptr error;
    bool done = false;
    std::condition_variable finished;
  };

  void loop();
  void commit(std::vector<Job*> jobs);

  std::unique_ptr<Db> db_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job*> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace bp::server
