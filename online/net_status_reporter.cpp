#include "online/net_status_reporter.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/network.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "match/replay_recorder.h"

namespace bp {

void NetStatusReporter::start() {
    written_.clear();
    engine().store->setString(keys::netStatus_, "");
}

void NetStatusReporter::update() {
    net::Network* n = net::Network::of(engine());
    // A game with no server at all is simply offline.
    std::string status(n ? n->reachability().statusName() : net::statusName(net::NetStatus::Offline));
    // A replayed match hears the server as the match it came from did; a recorded one keeps what
    // it hears, since an online match's CPU and its connection watch act on it.
    if (auto replayed = replayedNetStatus(engine())) status = std::move(*replayed);
    if (status == written_) return;
    written_ = status;
    if (ReplayRecorder* r = liveRecorder(engine())) r->input({.kind = ReplayInput::NetStatus, .text = status});
    engine().store->setString(keys::netStatus_, status);
    log::line("netStatus_ " + status);
}

}  // namespace bp
