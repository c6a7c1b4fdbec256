// A small HTTP server on a loopback port that answers however a test tells it to: properly, with
// an empty or broken body, valid JSON of the wrong shape, a closed connection, or not at all until
// the test lets it. Each request is matched by the first rule whose text its target contains.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bp::testing {

// Accepts connections on one thread and serves each on a worker of its own, while the test changes
// rules and reads records from its thread. A worker reads a single request, records it, copies the
// first matching rule, then answers, waits or hangs up, and closes the connection. The mutex
// guards the rules, the records and the release flag, so a rule can change while a game is
// running. The condition variable wakes waiting workers: held ones on release(), stalled ones only
// when the server is destroyed.
class RogueServer {
public:
    // Close still reads the whole request before it hangs up, so such requests are counted like
    // the others.
    enum class Kind { Answer, Stall, Close, Hold };
    struct Reply {
        Kind kind = Kind::Answer;
        // With these defaults a target that no rule matches gets a 200 with an empty body.
        int status = 200;
        std::string body;
    };
    static Reply json(std::string body, int status = 200) { return {Kind::Answer, status, std::move(body)}; }
    static Reply stall() { return {Kind::Stall, 0, {}}; }
    static Reply close() { return {Kind::Close, 0, {}}; }
    // Answers with `body` once the test calls release().
    static Reply hold(std::string body) { return {Kind::Hold, 200, std::move(body)}; }

    RogueServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free one, and getsockname below reads back which it was.
        // Servers in parallel tests therefore do not collide.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // Healthy unless told otherwise. A test that sets /health itself replaces this rule,
        // because the text is the same.
        on("/health", json(R"({"status":1,"players":0,"store":"sqlite"})"));
        // Started last, when the socket is listening and the first rule is in place.
        thread_ = std::thread([this] { acceptLoop(); });
    }
    ~RogueServer() {
        // Set before release(), whose notification wakes the waiting workers: they check this flag
        // and would go back to waiting if it were still false.
        stop_ = true;
        release();
        // Joined before the workers, because this thread is the one that adds to their list.
        thread_.join();
        for (auto& t : workers_) t.join();
        ::close(fd_);
    }

    int port() const { return port_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The newest rule for a piece of target wins over older ones for the same piece.
    void on(const std::string& contains, Reply r) {
        std::lock_guard lock(m_);
        for (auto& rule : rules_)
            if (rule.first == contains) {
                rule.second = std::move(r);
                return;
            }
        // A new text goes to the front, so it is tried before older rules that match the same
        // target. A known text is replaced above and keeps its place.
        rules_.insert(rules_.begin(), {contains, std::move(r)});
    }
    void release() {
        std::lock_guard lock(m_);
        // Never reset, so a held request that arrives after the release is answered at once.
        released_ = true;
        cv_.notify_all();
    }
    // Requests seen whose target contains `piece` (the health probes are counted too).
    int count(const std::string& piece) const {
        std::lock_guard lock(m_);
        int n = 0;
        for (auto& t : targets_) n += t.find(piece) != std::string::npos;
        return n;
    }
    std::vector<std::string> targets() const {
        std::lock_guard lock(m_);
        return targets_;
    }
    std::vector<std::string> bodies() const {
        std::lock_guard lock(m_);
        return bodies_;
    }

private:
    void acceptLoop() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The 20 ms limit lets the loop notice the stop flag. A plain blocking accept would
            // keep the destructor waiting in join.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::lock_guard lock(m_);
            workers_.emplace_back([this, c] { serve(c); });
        }
    }

    // Reads one request (head and a body of Content-Length bytes), or gives up on a silent peer.
    bool readRequest(int c, std::string& target, std::string& body) {
        std::string in;
        char buf[4096];
        size_t headEnd = std::string::npos;
        // The limit covers the whole request, not each read.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return false;
            in.append(buf, size_t(n));
            // Searched in everything read so far, so a blank line split between two reads is still
            // found.
            if (headEnd == std::string::npos) headEnd = in.find("\r\n\r\n");
            if (headEnd == std::string::npos) continue;
            size_t length = 0;
            auto cl = in.find("Content-Length:");
            if (cl == std::string::npos) cl = in.find("content-length:");
            // 15 is the length of the header name with its colon, and stoul skips the space after
            // it. The position check ignores the same words inside a body.
            if (cl != std::string::npos && cl < headEnd) length = std::stoul(in.substr(cl + 15));
            if (in.size() >= headEnd + 4 + length) {
                // For "GET /health HTTP/1.1" the spaces are at 3 and 11, so the target is the 7
                // characters from 4.
                auto sp1 = in.find(' '), sp2 = in.find(' ', sp1 + 1);
                target = in.substr(sp1 + 1, sp2 - sp1 - 1);
                body = in.substr(headEnd + 4, length);
                return true;
            }
        }
        return false;
    }

    void serve(int c) {
        std::string target, body;
        if (readRequest(c, target, body)) {
            Reply r;
            {
                std::lock_guard lock(m_);
                // Recorded before any reply, so requests that are stalled or cut off are counted
                // too.
                targets_.push_back(target);
                bodies_.push_back(body);
                for (auto& rule : rules_)
                    if (target.find(rule.first) != std::string::npos) {
                        // Copied, since the lock is let go before the wait. A later change of the
                        // rule does not affect this request.
                        r = rule.second;
                        break;
                    }
            }
            if (r.kind == Kind::Stall) {
                std::unique_lock lock(m_);
                // Waits for the stop flag alone, so release() does not end a stall.
                cv_.wait(lock, [this] { return stop_.load(); });
            } else if (r.kind == Kind::Hold) {
                std::unique_lock lock(m_);
                cv_.wait(lock, [this] { return released_ || stop_; });
            }
            // A held request woken by the destructor gets no answer, only a closed connection.
            if (r.kind == Kind::Answer || (r.kind == Kind::Hold && !stop_)) {
                std::string out = "HTTP/1.1 " + std::to_string(r.status) +
                                  " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                  std::to_string(r.body.size()) + "\r\n\r\n" + r.body;
                ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
    }

    int fd_ = -1;
    int port_ = 0;
    // Atomic because the accept and read loops check it without the lock.
    std::atomic<bool> stop_{false};
    bool released_ = false;
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::pair<std::string, Reply>> rules_;
    std::vector<std::string> targets_, bodies_;
    std::thread thread_;
    // Finished workers stay in the list until the destructor joins them.
    std::vector<std::thread> workers_;
};

}  // namespace bp::testing
