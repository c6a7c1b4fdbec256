#include "server/http_server.h"

#include <utility>  // Asio 1.18 uses std::exchange without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/log.h"

namespace bp::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

constexpr const char* kJson = "application/json; charset=utf-8";
constexpr std::size_t kMaxDrainBytes = 1 << 20;
constexpr std::chrono::milliseconds kDrainTime{1000};
constexpr std::chrono::milliseconds kAcceptBackoff{50};

std::string keyOf(const asio::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
  if (a.is_v4()) return a.to_string();
  auto bytes = a.to_v6().to_bytes();
  for (std::size_t i = 8; i < bytes.size(); ++i) bytes[i] = 0;
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

}  // namespace

std::string addressKey(const std::string& address) {
  error_code ec;
  auto a = asio::ip::make_address(address, ec);
  return ec ? address : keyOf(a);
}

class Session;

struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
  Impl(HttpLimits l, Handler h, Quick q, ErrorBody e)
      : limits(l), handler(std::move(h)), quick(std::move(q)), errorBody(std::move(e)),
        acceptorStrand(asio::make_strand(ioc)), acceptor(acceptorStrand), acceptRetry(acceptorStrand),
        workers(std::max(1, l.workers)) {
    if (l.readers > 0) readers.emplace(l.readers);
  }

  void accept();
  void admit(tcp::socket socket);
  void forget(Session* s, const std::string& key);
  void noteRefused(const std::string& key, const char* why);

  HttpLimits limits;
  Handler handler;
  Quick quick;
  ErrorBody errorBody;
  asio::io_context ioc;
  // The acceptor, its retry timer and the stop that closes them run on one strand: with several
  // network threads, a close could otherwise meet an accept in progress.
  asio::strand<asio::io_context::executor_type> acceptorStrand;
  tcp::acceptor acceptor;
  asio::steady_timer acceptRetry;
  asio::thread_pool workers;
  std::optional<asio::thread_pool> readers;

  mutable std::mutex mutex;  // guards what follows
  bool stopping = false;
  std::unordered_map<std::string, std::size_t> perAddress;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::chrono::steady_clock::time_point lastRefusalLog{};
  std::size_t refusedSinceLog = 0;

  std::atomic<std::size_t> refused{0}, timedOut{0}, requests{0};
  std::atomic<bool> stoppingFast{false};
};

// One client connection. Every step runs on the connection's strand; at most one request is in
// hand at a time, so pipelined requests wait in the buffer (and, past it, in the kernel).
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(std::shared_ptr<HttpServer::Impl> server, tcp::socket socket, std::string key, std::string remote)
      : srv_(std::move(server)), socket_(std::move(socket)), timer_(socket_.get_executor()),
        buffer_(srv_->limits.maxHeaderBytes + srv_->limits.maxBodyBytes + 1024) {
    request_.remote = std::move(remote);
    request_.address = std::move(key);
  }
  ~Session() { srv_->forget(this, request_.address); }

  void start() {
    asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->waitForRequest(); });
  }
  void postStop() {
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->onStop(); });
  }

  // The server stops: a connection between requests closes now, one mid-reply after its reply.
  void onStop() {
    keepAlive_ = false;
    if (phase_ == Phase::Idle || phase_ == Phase::Reading) close();
  }

 private:
  enum class Phase { Idle, Reading, Busy, Writing, Closing };

  // Each request moves the connection's deadline three times (idle, reading, writing) and clears
  // it twice. Moving it is only a write here: the one timer in flight checks the deadline when it
  // fires and waits again for what is left, so a request costs no timer cancels, no re-queued
  // waits and no cancelled handlers run on the strand. Only a nearer deadline (the short drain)
  // moves the timer itself.
  void arm(std::chrono::milliseconds after, bool counts) {
    deadline_ = Clock::now() + after;
    counts_ = counts;
    if (!waiting_ || timer_.expiry() > deadline_) wait();
  }
  void disarm() { deadline_ = Clock::time_point::max(); }

  void wait() {
    timer_.expires_at(deadline_);  // a wait it replaces ends with a generation that is no longer current
    waiting_ = true;
    timer_.async_wait([self = shared_from_this(), g = ++generation_](error_code ec) {
      if (g != self->generation_) return;
      self->waiting_ = false;
      if (ec || self->closed_ || self->deadline_ == Clock::time_point::max()) return;
      if (Clock::now() < self->deadline_) return self->wait();
      if (self->counts_) ++self->srv_->timedOut;
      self->close();
    });
  }

  void waitForRequest() {
    if (closed_) return;
    if (srv_->stoppingFast) return close();
    phase_ = Phase::Idle;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(srv_->limits.maxHeaderBytes));
    parser_->body_limit(std::max(srv_->limits.maxBodyBytes, srv_->limits.largeBodyBytes));
    if (buffer_.size() > 0) return readRequest();  // the next pipelined request is already here
    // The first bytes are read under the idle time-out; the request time-out starts once they are
    // here (a readiness report with nothing behind it must not start it).
    arm(srv_->limits.idleTimeout, false);
    socket_.async_read_some(buffer_.prepare(1024), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (ec || self->closed_) return self->close();
      self->buffer_.commit(n);
      self->readRequest();
    });
  }

  void readRequest() {
    phase_ = Phase::Reading;
    // The whole request, however it trickles in, must arrive within the request time-out.
    arm(srv_->limits.requestTimeout, true);
    http::async_read_header(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      self->onHeader(ec);
    });
  }

  void onHeader(error_code ec) {
    if (closed_) return;
    if (ec) return onReadError(ec);
    auto& req = parser_->get();
    if (srv_->limits.bodyLimitFor) {
      std::size_t limit = srv_->limits.bodyLimitFor(req.method_string(), req.target());
      if (parser_->content_length().value_or(0) > limit) return replyAndClose(413);
      parser_->body_limit(limit);
    }
    if (parser_->is_done()) return onRequest();
    if (beast::iequals(req[http::field::expect], "100-continue")) {
      auto cont = std::make_shared<http::response<http::empty_body>>(http::status::continue_, req.version());
      http::async_write(socket_, *cont, [self = shared_from_this(), cont](error_code ec, std::size_t) {
        if (ec) return self->close();
        self->readBody();
      });
      return;
    }
    readBody();
  }

  void readBody() {
    http::async_read(socket_, buffer_, *parser_, [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->closed_) return;
      if (ec) return self->onReadError(ec);
      self->onRequest();
    });
  }

  void onReadError(error_code ec) {
    if (ec == http::error::header_limit) return replyAndClose(431);
    if (ec == http::error::body_limit || ec == http::error::buffer_overflow) return replyAndClose(413);
    if (ec.category() == http::make_error_code(http::error::end_of_stream).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message)
      return replyAndClose(400);  // not HTTP at all: a TLS hello, say
    close();
  }

  void onRequest() {
    disarm();
    ++srv_->requests;
    auto msg = parser_->release();
    version_ = msg.version();
    keepAlive_ = msg.keep_alive() && !srv_->stoppingFast;
    // One request is in hand at a time, so the connection keeps one and refills it: its strings
    // keep their room from one request to the next.
    request_.method.assign(msg.method_string());
    request_.target.assign(msg.target());
    request_.body = std::move(msg.body());
    phase_ = Phase::Busy;
    const HttpServer::Lane lane = srv_->quick ? srv_->quick(request_) : HttpServer::Lane::Workers;
    if (lane == HttpServer::Lane::Here) return respond(run(request_));
    // The worker posts the reply back to this connection's strand; the guard keeps the network
    // loop alive meanwhile, even when this was the last connection of a stopping server. Nothing
    // on the strand touches the request while a worker has it.
    auto& pool = lane == HttpServer::Lane::Readers && srv_->readers ? *srv_->readers : srv_->workers;
    asio::post(pool, [self = shared_from_this(), guard = asio::make_work_guard(srv_->ioc)] {
      HttpReply reply = self->run(self->request_);
      asio::post(self->socket_.get_executor(), [self, reply = std::move(reply)]() mutable { self->respond(std::move(reply)); });
    });
  }

  HttpReply run(const HttpRequest& req) {
    try {
      return srv_->handler(req);
    } catch (const std::exception& e) {
      logError(std::string("request handler failed: ") + e.what());
    } catch (...) {
      logError("request handler failed");
    }
    return {500, srv_->errorBody(500)};
  }

  void replyAndClose(int status) {
    keepAlive_ = false;
    disarm();
    respond({status, srv_->errorBody(status)});
  }

  // The head is written by hand into a buffer the connection keeps, the body after it in the same
  // send: no header container to fill and free for every reply. Its lines are the ones the
  // library wrote for these replies (a Connection line only where the version's default differs).
  void respond(HttpReply reply) {
    if (closed_) return;
    phase_ = Phase::Writing;
    if (srv_->stoppingFast) keepAlive_ = false;
    body_ = std::move(reply.body);
    head_.clear();
    head_ += "HTTP/";
    head_ += static_cast<char>('0' + version_ / 10 % 10);
    head_ += '.';
    head_ += static_cast<char>('0' + version_ % 10);
    head_ += ' ';
    head_ += std::to_string(reply.status);
    head_ += ' ';
    head_ += http::obsolete_reason(static_cast<http::status>(reply.status));
    head_ += "\r\nContent-Type: ";
    head_ += kJson;
    if (version_ >= 11 && !keepAlive_) head_ += "\r\nConnection: close";
    if (version_ < 11 && keepAlive_) head_ += "\r\nConnection: keep-alive";
    head_ += "\r\nContent-Length: ";
    head_ += std::to_string(body_.size());
    head_ += "\r\n\r\n";
    arm(srv_->limits.writeTimeout, true);
    std::array<asio::const_buffer, 2> bytes{asio::buffer(head_), asio::buffer(body_)};
    asio::async_write(socket_, bytes, [self = shared_from_this()](error_code ec, std::size_t) {
      if (self->closed_) return;
      self->disarm();
      if (ec) return self->close();
      if (!self->keepAlive_) return self->drainAndClose();
      self->waitForRequest();
    });
  }

  // Closing with unread bytes in the socket would reset the connection, and the client could lose
  // the reply just sent (a refused oversized body, say); so the rest is read and dropped first.
  void drainAndClose() {
    phase_ = Phase::Closing;
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    arm(kDrainTime, false);
    drain();
  }
  void drain() {
    buffer_.clear();
    socket_.async_read_some(buffer_.prepare(4096), [self = shared_from_this()](error_code ec, std::size_t n) {
      self->drained_ += n;
      if (ec || self->closed_ || self->drained_ > kMaxDrainBytes) return self->close();
      self->drain();
    });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    phase_ = Phase::Closing;
    disarm();
    timer_.cancel();  // the wait in flight holds the connection alive
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  std::shared_ptr<HttpServer::Impl> srv_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  HttpRequest request_;       // the one in hand; remote and address stay for the connection's life
  std::string head_, body_;  // the reply being written
  Phase phase_ = Phase::Idle;
  unsigned version_ = 11;
  bool keepAlive_ = true, closed_ = false;
  using Clock = asio::steady_timer::clock_type;
  Clock::time_point deadline_ = Clock::time_point::max();  // max: nothing is timed
  bool counts_ = false;   // whether running out counts as a time-out
  bool waiting_ = false;  // a wait of the timer is in flight
  std::uint64_t generation_ = 0;
  std::size_t drained_ = 0;
};

void HttpServer::Impl::accept() {
  acceptor.async_accept(asio::make_strand(ioc), [self = shared_from_this()](error_code ec, tcp::socket socket) {
    if (!self->acceptor.is_open()) return;
    if (!ec) {
      self->admit(std::move(socket));
    } else if (ec != asio::error::operation_aborted) {
      // Out of descriptors, most likely: wait a moment instead of spinning on the error.
      self->acceptRetry.expires_after(kAcceptBackoff);
      self->acceptRetry.async_wait([self](error_code) { self->accept(); });
      return;
    }
    self->accept();
  });
}

void HttpServer::Impl::admit(tcp::socket socket) {
  error_code ec;
  auto peer = socket.remote_endpoint(ec);
  if (ec) return;
  std::string key = keyOf(peer.address());
  {
    std::lock_guard lock(mutex);
    const char* why = stopping                                                      ? nullptr
                      : sessions.size() >= limits.maxConnections                   ? "the server is full"
                      : perAddress[key] >= limits.maxConnectionsPerAddress ? "too many connections from it"
                                                                                    : "";
    if (!why || *why) {
      if (perAddress[key] == 0) perAddress.erase(key);
      ++refused;
      if (why) noteRefused(key, why);
      socket.close(ec);
      return;
    }
    ++perAddress[key];
  }
  socket.set_option(tcp::no_delay(true), ec);  // small replies must leave at once
  auto session = std::make_shared<Session>(shared_from_this(), std::move(socket), key, peer.address().to_string());
  {
    std::lock_guard lock(mutex);
    sessions.emplace(session.get(), session);
  }
  session->start();
}

void HttpServer::Impl::noteRefused(const std::string& key, const char* why) {
  // One line a second at most, however hard the door is knocked on.
  ++refusedSinceLog;
  auto now = std::chrono::steady_clock::now();
  if (now - lastRefusalLog < std::chrono::seconds(1)) return;
  logWarn("refused a connection from " + key + ": " + why + " (" + std::to_string(refusedSinceLog) +
          " refused since the last note)");
  lastRefusalLog = now;
  refusedSinceLog = 0;
}

void HttpServer::Impl::forget(Session* s, const std::string& key) {
  std::lock_guard lock(mutex);
  sessions.erase(s);
  auto it = perAddress.find(key);
  if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
}

HttpServer::HttpServer(HttpLimits limits, Handler handler, Quick quick, ErrorBody errorBody)
    : impl_(std::make_shared<Impl>(limits, std::move(handler), std::move(quick), std::move(errorBody))) {}

HttpServer::~HttpServer() {
  stop();
  // Whatever is still queued (the stop itself, when run() never ran) holds the server alive; run
  // it out so nothing is left behind.
  impl_->ioc.restart();
  impl_->ioc.run();
  impl_->workers.join();
  if (impl_->readers) impl_->readers->join();
}

int HttpServer::bind(const std::string& host, int port) {
  error_code ec;
  auto address = asio::ip::make_address(host, ec);
  if (ec) {
    tcp::resolver resolver(impl_->ioc);
    auto found = resolver.resolve(host, std::to_string(port), ec);
    if (ec || found.empty()) throw std::runtime_error("cannot resolve " + host);
    address = found.begin()->endpoint().address();
  }
  tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  auto& a = impl_->acceptor;
  a.open(endpoint.protocol());
  a.set_option(asio::socket_base::reuse_address(true));
  a.bind(endpoint, ec);
  if (ec) throw std::runtime_error("cannot bind to " + host + ":" + std::to_string(port) + ": " + ec.message());
  a.listen(asio::socket_base::max_listen_connections);
  return a.local_endpoint().port();
}

void HttpServer::run() {
  asio::post(impl_->acceptorStrand, [impl = impl_] {
    if (!impl->stoppingFast) impl->accept();
  });
  std::vector<std::thread> extra;
  for (int i = 1; i < impl_->limits.networkThreads; ++i) extra.emplace_back([this] { impl_->ioc.run(); });
  impl_->ioc.run();
  for (auto& t : extra) t.join();
  impl_->workers.join();
  if (impl_->readers) impl_->readers->join();
}

void HttpServer::stop() {
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(impl_->mutex);
    if (impl_->stopping) return;
    impl_->stopping = true;
    impl_->stoppingFast = true;
    for (auto& [_, weak] : impl_->sessions)
      if (auto s = weak.lock()) open.push_back(std::move(s));
  }
  asio::post(impl_->acceptorStrand, [impl = impl_] {
    error_code ignored;
    impl->acceptor.close(ignored);
    impl->acceptRetry.cancel();
  });
  for (auto& s : open) s->postStop();
}

HttpServer::Counts HttpServer::counts() const {
  Counts c;
  {
    std::lock_guard lock(impl_->mutex);
    c.open = impl_->sessions.size();
  }
  c.refused = impl_->refused;
  c.timedOut = impl_->timedOut;
  c.requests = impl_->requests;
  return c;
}

}  // namespace bp::server
