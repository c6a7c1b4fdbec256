/*
 * Guards a data folder with a non-blocking flock on a file in it, held while the returned object
 * keeps the descriptor open. Failure to open or lock still yields an object, with descriptor -1
 * and a note; only a lock held elsewhere yields null, and its holder text feeds the busy message.
 */
#include "app/data_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace bp {

std::unique_ptr<DataDirLock> DataDirLock::take(const std::filesystem::path& dir, std::string& holder,
                                               std::string& note) {
    holder.clear();
    note.clear();
    const std::filesystem::path file = dir / "brawlpitch.lock";
    // No O_TRUNC: the lock is not won yet, and truncating here would wipe the holder's pid.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        note = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
        return std::unique_ptr<DataDirLock>(new DataDirLock(-1));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved at once, since later calls may change errno.
        const int why = errno;
        if (why != EWOULDBLOCK) {
            note = "cannot lock " + file.string() + ": " + std::strerror(why);
            ::close(fd);
            return std::unique_ptr<DataDirLock>(new DataDirLock(-1));
        }
        char buf[32] = {};
        ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
        std::string pid(buf, n > 0 ? size_t(n) : 0);
        while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
        // "1234\n" becomes "process 1234"; empty or non-numeric content leaves holder empty.
        if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos) holder = "process " + pid;
        ::close(fd);
        return nullptr;
    }
    // Who holds it, for the message the next one gets; only ever read as a hint.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Emptied first, or "87\n" written over "1234\n" would read "87\n4\n". A failed write costs
    // only the hint.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

std::string dataDirBusyMessage(const std::filesystem::path& dir, const std::string& holder) {
    return "brawlpitch: the game is already running on the data folder " + dir.string() +
           (holder.empty() ? "" : " (" + holder + ")") +
           "; close it first, or use another --data-dir.";
}

}  // namespace bp
