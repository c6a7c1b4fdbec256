// The store as the worker threads see it: a bounded set of connections a request borrows (the
// first one opened at once, the others when first needed), and the way its writes are committed.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/db.h"
#include "server/write_queue.h"

namespace bp::server {

class DbPool {
 public:
  DbPool(const DbOptions& options, int size);

  class Lease {
   public:
    Lease(DbPool& pool, std::unique_ptr<Db> db) : pool_(pool), db_(std::move(db)) {}
    ~Lease() { pool_.giveBack(std::move(db_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Db& operator*() { return *db_; }
    Db* operator->() { return db_.get(); }

   private:
    DbPool& pool_;
    std::unique_ptr<Db> db_;
  };

  Lease borrow();
  // Runs `body` in a write transaction and returns once that is durable; `body` may run more than
  // once and must set what it reports afresh each time. On SQLite the writes waiting at the time
  // share one transaction (see WriteQueue). PostgreSQL already lets the transactions that commit
  // together share one log flush, so there `body` runs in a transaction of its own on `mine`,
  // beside the others: queued on one connection, their round trips would follow one another.
  void write(Db& mine, const std::function<void(Db&)>& body);
  Dialect dialect() const { return dialect_; }
  const DbOptions& options() const { return options_; }

 private:
  void giveBack(std::unique_ptr<Db> db);

  DbOptions options_;
  Dialect dialect_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Db>> free_;
  int size_ = 0, opened_ = 0;
  std::unique_ptr<WriteQueue> writes_;  // SQLite only
};

}  // namespace bp::server
