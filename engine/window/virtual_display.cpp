/*
 * Runs Xvfb as a child process and points DISPLAY at it for as long as the returned object lives.
 * The child inherits the write end of a pipe, and start() blocks until the display number arrives
 * there, the pipe closes or the wait runs out. DISPLAY is saved and changed only after that, so a
 * failed start leaves it as it was. The destructor stops the server and puts the old value back.
 */
#include "engine/window/virtual_display.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bp {

namespace {
const char* findXvfb() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (access(p, X_OK) == 0) return p;
    return nullptr;
}
}  // namespace

bool VirtualDisplay::installed() { return findXvfb() != nullptr; }

std::unique_ptr<VirtualDisplay> VirtualDisplay::start(int width, int height, std::string* why) {
    auto say = [&](const std::string& m) {
        if (why) *why = m;
        return nullptr;
    };
    const char* xvfb = findXvfb();
    if (!xvfb) return say("Xvfb is not installed (package xvfb)");
    int fds[2];
    if (pipe(fds) != 0) return say(std::string("pipe: ") + std::strerror(errno));
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The descriptor keeps its number across fork and exec, so it can be passed as an argument.
    std::string fdArg = std::to_string(fds[1]);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return say(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) {
        // The server goes when we do, even if we are killed before the destructor runs.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        // -displayfd: Xvfb chooses a free display and writes its number to the pipe when ready.
        execl(xvfb, "Xvfb", "-displayfd", fdArg.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // Skips the exit handlers and stdio buffers copied from the parent; the pipe closes with
        // the child, which ends the parent's wait.
        _exit(127);
    }
    // With this copy left open, read would not report end of file when the child dies.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Only empty polls count towards the limit: 100 of them at 200 ms make 20 seconds.
    for (int waited = 0; waited < 20000;) {
        int r = poll(&p, 1, 200);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            waited += 200;
            continue;
        }
        char buf[32];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, size_t(n));
        // The number may come in pieces; the newline marks it complete, so "99\n" becomes ":99".
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    if (number.empty()) {
        kill(pid, SIGTERM);
        // Reaps the child so that it does not stay behind as a zombie.
        waitpid(pid, nullptr, 0);
        return say("Xvfb did not start");
    }
    std::unique_ptr<VirtualDisplay> d(new VirtualDisplay());
    d->pid_ = pid;
    d->name_ = ":" + number;
    if (const char* prev = std::getenv("DISPLAY")) {
        d->hadPrevious_ = true;
        d->previous_ = prev;
    }
    setenv("DISPLAY", d->name_.c_str(), 1);
    return d;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (hadPrevious_) setenv("DISPLAY", previous_.c_str(), 1);
    else unsetenv("DISPLAY");
}

}  // namespace bp
