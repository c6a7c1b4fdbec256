/*
 * Turns health-check requests into a status, with one probe in flight at a time. A step waits on
 * the running probe, judges it once it ends or reaches its time-out, or starts the next one when
 * it is due. The HTTP client has to be polled between steps, or a probe can end only by timing
 * out.
 */
#include "engine/net/reachability.h"

#include <nlohmann/json.hpp>

namespace bp::net {

std::string_view statusName(NetStatus s) {
    switch (s) {
        case NetStatus::Offline: return "Offline";
        case NetStatus::PendingVerification: return "PendingVerification";
        case NetStatus::Error: return "Error";
        case NetStatus::Mismatch: return "Mismatch";
        case NetStatus::NetVerified: return "NetVerified";
    }
    return "Error";
}

Reachability::Reachability(HttpClient& http, std::string healthUrl, ReachabilitySettings settings)
    : http_(http), url_(std::move(healthUrl)), settings_(settings) {
    if (url_.empty()) status_ = NetStatus::Offline;
}

void Reachability::set(NetStatus s) {
    if (s == status_) return;
    status_ = s;
    ++changes_;
    if (onChange) onChange(s);
}

NetStatus Reachability::verdict(const Transfer& t) const {
    if (t.failed()) return t.fault() == Transfer::Fault::NoAnswer ? NetStatus::Offline : NetStatus::Error;
    if (t.httpStatus() != 200) return NetStatus::Mismatch;
    // The game server's own answer, not a captive portal's page or another service's reply.
    auto j = nlohmann::json::parse(t.body(), nullptr, false);
    // With exceptions off, a broken body parses to a discarded value, which is not an object
    // either.
    if (!j.is_object()) return NetStatus::Mismatch;
    auto st = j.find("status");
    if (st == j.end() || !st->is_number_integer() || st->get<long long>() != 1) return NetStatus::Mismatch;
    return NetStatus::NetVerified;
}

void Reachability::step(double now) {
    if (url_.empty()) return;
    if (probe_.valid()) {
        NetStatus v;
        if (probe_.finished()) {
            v = verdict(probe_);
        } else if (now - probeStarted_ >= settings_.probeTimeout) {
            v = NetStatus::Offline;
        } else {
            return;
        }
        probe_.release();
        // A verified server survives a single loss: with failuresToDrop at 2, the first failure is
        // only counted and the second in a row changes the status. In any other status the test
        // short-circuits, so the verdict applies at once.
        if (v == NetStatus::NetVerified) {
            failures_ = 0;
            set(v);
        } else if (status_ != NetStatus::NetVerified || ++failures_ >= settings_.failuresToDrop) {
            set(v);
        }
        nextProbe_ = now + (status_ == NetStatus::NetVerified ? settings_.verifiedInterval : settings_.retryInterval);
        // After a counted failure the recheck comes at the retry interval, by default 1 s instead
        // of 2.
        if (status_ == NetStatus::NetVerified && failures_ > 0) nextProbe_ = now + settings_.retryInterval;
        return;
    }
    if (nextProbe_ >= 0 && now < nextProbe_) return;
    probe_ = http_.get(url_);
    probeStarted_ = now;
    ++probes_;
}

}  // namespace bp::net
