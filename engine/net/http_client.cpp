/*
 * Runs HTTP GETs and form POSTs through one libcurl multi handle, without blocking the caller.
 * Starting a request puts its TransferState in the client's live map and hands the caller a
 * Transfer sharing that state. Bytes arrive only while poll() runs, which also records each
 * result, marks the state finished and takes it off the map. A caller therefore has to keep
 * calling poll() until its Transfer reads as finished. Letting go of an unfinished Transfer aborts
 * the request.
 */
#include "engine/net/http_client.h"

#include <curl/curl.h>

#include <mutex>
#include <unordered_map>

namespace bp::net {

// Libcurl holds raw pointers into this struct (the body sink, the error buffer, the POST data), so
// it must stay at one address until the easy handle is cleaned up.
struct TransferState {
    HttpClient* client = nullptr;  // null once finished or aborted
    CURL* easy = nullptr;
    std::string url;
    std::string postBody;
    bool post = false;
    std::string body;
    std::string error;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    long status = 0;
    Transfer::Fault fault = Transfer::Fault::None;
    bool finished = false;
    bool tooLarge = false;
    std::size_t maxBody = 0;
};

namespace {

// libcurl's global set-up is not thread-safe and must happen once before the first handle.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The limit is checked before appending, so the body never grows past maxBody. With maxBody 10 and
// 8 bytes held, a piece of 2 fits exactly, while a piece of 4 is refused whole.
size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* s = static_cast<TransferState*>(user);
    const size_t bytes = size * n;
    if (s->body.size() + bytes > s->maxBody) {
        s->tooLarge = true;
        return 0;  // makes libcurl end the transfer with a write error
    }
    s->body.append(data, bytes);
    return bytes;
}

// The accessors return references, so they need strings that outlive the call when a Transfer has
// no state or no finished body.
const std::string kNoError;
const std::string kNoBody;

}  // namespace

struct HttpClient::Impl {
    CURLM* multi = nullptr;
    // Owns a reference to each running state, keeping libcurl's pointers valid whatever the caller
    // does with its Transfer.
    std::unordered_map<CURL*, std::shared_ptr<TransferState>> live;
};

Transfer& Transfer::operator=(Transfer&& o) noexcept {
    if (this != &o) {
        // Aborts the request held so far; just overwriting state_ would leave it running in the
        // live map with nobody to read it.
        release();
        state_ = std::move(o.state_);
    }
    return *this;
}

// An empty Transfer counts as finished but not failed, so a loop waiting on one ends at once.
bool Transfer::finished() const { return !state_ || state_->finished; }
bool Transfer::failed() const { return state_ && state_->finished && !state_->error.empty(); }
const std::string& Transfer::error() const { return state_ ? state_->error : kNoError; }
const std::string& Transfer::body() const { return state_ && state_->finished ? state_->body : kNoBody; }
long Transfer::httpStatus() const { return state_ ? state_->status : 0; }
Transfer::Fault Transfer::fault() const { return failed() ? state_->fault : Fault::None; }

void Transfer::release() {
    if (!state_) return;
    // A finished state has no client any more, so this reaches only clients that still exist.
    // state_ keeps the state alive while abort() erases the map's reference.
    if (!state_->finished && state_->client) state_->client->abort(*state_);
    state_.reset();
}

HttpClient::HttpClient(HttpLimits limits) : impl_(std::make_unique<Impl>()), limits_(limits) {
    initCurlOnce();
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    // Handles still held by callers read as finished with an error from here on.
    for (auto& [easy, s] : impl_->live) {
        curl_multi_remove_handle(impl_->multi, easy);
        curl_easy_cleanup(easy);
        s->easy = nullptr;
        s->client = nullptr;
        s->finished = true;
        s->error = "the client was closed";
        s->fault = Transfer::Fault::Other;
    }
    impl_->live.clear();
    curl_multi_cleanup(impl_->multi);
}

Transfer HttpClient::get(const std::string& url) {
    auto s = std::make_shared<TransferState>();
    s->url = url;
    return start(std::move(s));
}

Transfer HttpClient::postForm(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields) {
    auto s = std::make_shared<TransferState>();
    s->url = url;
    s->post = true;
    s->postBody = formBody(fields);
    return start(std::move(s));
}

Transfer HttpClient::start(std::shared_ptr<TransferState> s) {
    ++started_;
    s->maxBody = limits_.maxBodyBytes;
    CURL* e = curl_easy_init();
    // Gives back a Transfer that has already failed, so callers handle a bad start like a later
    // failure. The state never enters the live map and its client stays null, so releasing it
    // touches nothing.
    auto fail = [&](const std::string& why) {
        if (e) curl_easy_cleanup(e);
        s->finished = true;
        s->error = why;
        s->fault = Transfer::Fault::Other;
        return Transfer(s);
    };
    if (!e) return fail("no transfer could be made");
    curl_easy_setopt(e, CURLOPT_PRIVATE, s.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, s.get());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    // A redirect is not followed: it finishes as an ordinary reply with its 3xx status.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    if (curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK) return fail("no HTTP support");
    if (curl_easy_setopt(e, CURLOPT_URL, s->url.c_str()) != CURLE_OK) return fail("bad address");
    if (s->post) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Libcurl keeps this pointer without copying the text, so postBody must not change while
        // the transfer runs.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, s->postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(s->postBody.size()));
    }
    if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) return fail("the transfer could not start");
    s->easy = e;
    s->client = this;
    impl_->live.emplace(e, s);
    return Transfer(std::move(s));
}

void HttpClient::abort(TransferState& s) {
    if (!s.easy) return;
    CURL* e = s.easy;
    curl_multi_remove_handle(impl_->multi, e);
    curl_easy_cleanup(e);
    s.easy = nullptr;
    s.client = nullptr;
    s.finished = true;
    s.error = "aborted";
    s.fault = Transfer::Fault::Other;
    impl_->live.erase(e);  // may drop the last reference to s: touch nothing after this
}

// Does what can be done without waiting, then collects every transfer that has ended. An HTTP
// error such as 404 still gives CURLE_OK here, so failed() stays false and the caller has to look
// at httpStatus().
void HttpClient::poll() {
    if (impl_->live.empty()) return;
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* e = msg->easy_handle;
        auto it = impl_->live.find(e);
        if (it == impl_->live.end()) continue;
        std::shared_ptr<TransferState> s = it->second;
        // Read before the handle is removed below, because removal invalidates msg.
        const CURLcode code = msg->data.result;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &s->status);
        if (code != CURLE_OK) {
            s->error = s->tooLarge ? std::string("the reply is too large")
                                   : std::string(s->errorBuffer[0] ? s->errorBuffer : curl_easy_strerror(code));
            // Drops a partial reply, so a transfer that fails here shows an empty body.
            s->body.clear();
            const bool noAnswer = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
                                  code == CURLE_OPERATION_TIMEDOUT || code == CURLE_COULDNT_RESOLVE_PROXY;
            s->fault = noAnswer ? Transfer::Fault::NoAnswer : Transfer::Fault::Other;
        }
        curl_multi_remove_handle(impl_->multi, e);
        curl_easy_cleanup(e);
        s->easy = nullptr;
        s->client = nullptr;
        s->finished = true;
        impl_->live.erase(it);
    }
}

// Sleeps until a socket has something to do or ms have passed. It moves no data itself; poll()
// must follow.
void HttpClient::waitForActivity(int ms) {
    if (impl_->live.empty() || ms <= 0) return;
    int fds = 0;
    curl_multi_poll(impl_->multi, nullptr, 0, ms, &fds);
}

std::size_t HttpClient::inFlight() const { return impl_->live.size(); }

std::string percentEncode(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    // Unsigned, so bytes above 127 give an index of 0 to 15 below instead of a negative one. "ç"
    // in UTF-8 is C3 A7 and becomes "%C3%A7"; a space becomes "%20", not "+".
    for (unsigned char c : value) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [k, v] : fields) {
        // Even an empty name and value add "=", so out is empty only before the first pair. The
        // pairs (a, "1 2") and (b, "") give "a=1%202&b=".
        if (!out.empty()) out += '&';
        out += percentEncode(k);
        out += '=';
        out += percentEncode(v);
    }
    return out;
}

}  // namespace bp::net
