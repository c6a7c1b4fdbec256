// A fixed set of store connections shared by the worker threads; a request borrows one for its work.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/db.h"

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
  Dialect dialect() const { return dialect_; }
  const DbOptions& options() const { return options_; }

 private:
  void giveBack(std::unique_ptr<Db> db);

  DbOptions options_;
  Dialect dialect_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<std::unique_ptr<Db>> free_;
};

}  // namespace bp::server
