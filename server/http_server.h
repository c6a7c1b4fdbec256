// The server's HTTP/1.1 layer, event-driven on Boost.Beast and Asio: a few network threads carry
// every connection and answer the requests that never wait (see Lane); the others run on a pool of
// readers or of workers. A slow or idle client costs a socket and a few kilobytes, never a thread.
// Requests on one connection (pipelined or not) are answered one after another in the order they
// came.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace bp::server {

struct HttpRequest {
  std::string method, target, body;
  std::string remote;   // the peer's address as text
  std::string address;  // what limits per address count on: the IPv4 address, or an IPv6 /64
};

struct HttpReply {
  int status = 200;
  std::string body;  // always JSON
};

struct HttpLimits {
  int networkThreads = 2;
  int workers = 16;
  int readers = 0;  // a pool of its own for the requests sent to Lane::Readers; none: the workers take them
  std::chrono::milliseconds idleTimeout{30000};     // an open connection with no request begun
  std::chrono::milliseconds requestTimeout{10000};  // from a request's first byte to its last
  std::chrono::milliseconds writeTimeout{10000};    // a reply the client does not take in
  std::size_t maxHeaderBytes = 8192;
  std::size_t maxBodyBytes = 4096;
  // When set, a request's body limit once its header is in: at most largeBodyBytes.
  std::size_t largeBodyBytes = 0;
  std::function<std::size_t(std::string_view method, std::string_view target)> bodyLimitFor;
  std::size_t maxConnections = 15000;
  std::size_t maxConnectionsPerAddress = 64;
};

class HttpServer {
 public:
  using Handler = std::function<HttpReply(const HttpRequest&)>;
  // Where a request is answered: on the network thread that read it (one that waits for nothing
  // but the CPU, so the thread is soon back at its connections), by the readers (one that waits
  // for another process but never for a lock or a disk sync, so a write stuck on one holds it
  // up nowhere), or by the workers.
  enum class Lane { Here, Readers, Workers };
  using Quick = std::function<Lane(const HttpRequest&)>;
  // The body of a reply the HTTP layer makes itself (400, 413, 431, 500, ...).
  using ErrorBody = std::function<std::string(int status)>;

  HttpServer(HttpLimits limits, Handler handler, Quick quick, ErrorBody errorBody);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds and listens; port 0 picks a free one. Returns the bound port.
  int bind(const std::string& host, int port);
  // Serves until stop(): returns once every connection is closed and every request taken in has
  // been answered (or its client went away).
  void run();
  // Stops accepting and closes idle connections; requests being served finish and are answered
  // with "Connection: close". Safe from any thread, before or during run().
  void stop();

  struct Counts {
    std::size_t open = 0, refused = 0, timedOut = 0, requests = 0;
  };
  Counts counts() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

// The key limits per address count on: an IPv4 address as it is, an IPv6 address cut to its /64
// (one subscriber usually holds a whole /64).
std::string addressKey(const std::string& address);

}  // namespace bp::server
