// HTTP transfers on libcurl's multi interface, driven by poll() once a frame: nothing here ever
// blocks the frame, and any number of transfers may be in flight at once. A transfer is a handle
// the caller owns; it reads as done (with an error text or a body) once the transfer ends, and
// dropping it before then aborts the transfer. Time-outs are the caller's business: game requests
// count them in scaled time, so a paused game never times out a request.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bp::net {

class HttpClient;

struct TransferState;

class Transfer {
public:
    Transfer() = default;
    Transfer(Transfer&& o) noexcept = default;
    Transfer& operator=(Transfer&& o) noexcept;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer() { release(); }

    bool valid() const { return state_ != nullptr; }
    bool finished() const;       // done, one way or the other (an invalid handle counts as done)
    bool failed() const;         // finished with a transfer error (no connection, reset, too large...)
    const std::string& error() const;  // the error's text, empty when none
    const std::string& body() const;   // the reply body once finished without error
    long httpStatus() const;            // 0 until a status line arrived
    // What kind of error ended it: none, nothing answered at the address (no such host, refused,
    // timed out connecting), or anything else (reset, broken reply, too large, aborted).
    enum class Fault { None, NoAnswer, Other };
    Fault fault() const;
    // Lets go of the transfer: an unfinished one is aborted at once.
    void release();

private:
    friend class HttpClient;
    explicit Transfer(std::shared_ptr<TransferState> s) : state_(std::move(s)) {}
    std::shared_ptr<TransferState> state_;
};

struct HttpLimits {
    std::size_t maxBodyBytes = std::size_t(1) << 20;  // a larger reply is an error, not a buffer
    long connectTimeoutMs = 10000;                    // a dead address still gives an answer in time
};

class HttpClient {
public:
    explicit HttpClient(HttpLimits limits = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; the transfer goes on in the following polls. A URL libcurl refuses gives a
    // transfer that is already finished with an error.
    Transfer get(const std::string& url);
    // Starts a POST of an "application/x-www-form-urlencoded" body, fields in the order given.
    Transfer postForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields);

    // Moves every transfer on without waiting and marks the ones that ended. Once a frame.
    void poll();
    // Waits at most `ms` for socket activity (for a frame pacer; never called by the game's logic).
    void waitForActivity(int ms);
    std::size_t inFlight() const;
    // Transfers started since the client was made (for tests and benchmarks).
    std::size_t started() const { return started_; }

private:
    friend class Transfer;
    Transfer start(std::shared_ptr<TransferState> s);
    void abort(TransferState& s);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    HttpLimits limits_;
    std::size_t started_ = 0;
};

// RFC 3986 percent-encoding of a query value: letters, digits and "-._~" pass, every other byte
// becomes %XX (upper-case hex).
std::string percentEncode(std::string_view value);
// "a=1&b=x%20y": the form body of the fields, names and values percent-encoded.
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace bp::net
