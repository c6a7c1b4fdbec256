/*
 * Starts one xdg-open process per link and keeps its pid with the url in a function-local list.
 * The reaper polls that list without blocking, so a finished child is collected and a failure can
 * still name its link.
 */
#include "monetisation/desktop_url_opener.h"

#include "engine/log/log.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

extern char** environ;

namespace bp {

namespace {
std::vector<std::pair<pid_t, std::string>>& running() {
    static std::vector<std::pair<pid_t, std::string>> r;
    return r;
}
}  // namespace

void openUrlOnDesktop(const std::string& url) {
    std::string program = "xdg-open";
    std::string arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, hence strerror(rc) and not errno; pid counts
    // only when rc is 0.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log::line("cannot open " + url + ": xdg-open did not start (" + std::strerror(rc) + ")");
        return;
    }
    log::line("opening " + url + " with the desktop's handler");
    running().emplace_back(pid, url);
}

size_t desktopUrlOpenersRunning() { return running().size(); }

void reapDesktopUrlOpeners() {
    auto& r = running();
    for (size_t i = 0; i < r.size();) {
        int status = 0;
        const pid_t done = ::waitpid(r[i].first, &status, WNOHANG);
        // Zero means still running; an interrupted call is tried again on the next pass.
        if (done == 0 || (done < 0 && errno == EINTR)) {
            ++i;
            continue;
        }
        if (done > 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            log::line("the desktop could not open " + r[i].second +
                      (WIFEXITED(status) ? " (xdg-open exit " + std::to_string(WEXITSTATUS(status)) + ")" : ""));
        // Erasing moves the next entry into slot i, so i stays put.
        r.erase(r.begin() + long(i));
    }
}

}  // namespace bp
