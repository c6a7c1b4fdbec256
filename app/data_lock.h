// One game (or store command) at a time on a data folder: two processes on one settings store
// would each keep their own copy in memory and overwrite the other's writes.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

namespace bp {

class DataDirLock {
public:
    // Takes the folder's lock ("brawlpitch.lock", an exclusive lock the system drops when the
    // process ends, however it ends). Null when another process holds it, with `holder` saying
    // which ("process 1234") when it can tell. A folder where no lock can be made at all (a
    // read-only or lock-less file system) gets a lock that holds nothing, so the store itself
    // decides whether the game can run there; `note` then says why, for the log (written by the
    // caller once its run's header line is out).
    static std::unique_ptr<DataDirLock> take(const std::filesystem::path& dir, std::string& holder,
                                             std::string& note);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The message for a folder someone else holds.
std::string dataDirBusyMessage(const std::filesystem::path& dir, const std::string& holder);

}  // namespace bp
