// The reachability checker: says whether the game server really answers, not merely whether a
// network link is up, by probing the server's health address. It reports one of five status
// names on every change; only "NetVerified" means the server can be used.
#pragma once
#include "engine/net/http_client.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace bp::net {

enum class NetStatus {
    Offline,              // nothing answers at the server's address (or there is no address)
    PendingVerification,  // no verdict yet: the first probe is under way
    Error,                // something answered but the exchange broke (reset, cut-off reply)
    Mismatch,             // something answered that is not the game server (wrong status or body)
    NetVerified,          // the game server's health check answered as it should
};
std::string_view statusName(NetStatus s);

struct ReachabilitySettings {
    double verifiedInterval = 2.0;  // seconds between probes while verified
    double retryInterval = 1.0;     // seconds between probes otherwise
    double probeTimeout = 5.0;      // a probe without an answer by then has failed
    int failuresToDrop = 2;         // one lost probe does not take a working server away
};

class Reachability {
public:
    // `healthUrl` empty: always Offline. Time is whatever clock `step` is given, in seconds.
    Reachability(HttpClient& http, std::string healthUrl, ReachabilitySettings settings = {});

    void step(double now);  // once a frame, after the client's poll
    NetStatus status() const { return status_; }
    std::string_view statusName() const { return net::statusName(status_); }
    uint64_t changes() const { return changes_; }
    uint64_t probes() const { return probes_; }
    // Probe again at the next step rather than waiting for the interval.
    void probeSoon() { nextProbe_ = -1; }
    std::function<void(NetStatus)> onChange;

private:
    void set(NetStatus s);
    NetStatus verdict(const Transfer& t) const;

    HttpClient& http_;
    std::string url_;
    ReachabilitySettings settings_;
    NetStatus status_ = NetStatus::PendingVerification;
    Transfer probe_;
    double probeStarted_ = 0;
    double nextProbe_ = -1;
    int failures_ = 0;
    uint64_t changes_ = 0, probes_ = 0;
};

}  // namespace bp::net
