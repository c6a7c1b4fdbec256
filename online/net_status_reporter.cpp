#include "online/net_status_reporter.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/net/network.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"

namespace bp {

void NetStatusReporter::start() {
    written_.clear();
    engine().store->setString(keys::netStatus_, "");
}

void NetStatusReporter::update() {
    net::Network* n = net::Network::of(engine());
    // A game with no server at all is simply offline.
    const std::string status(n ? n->reachability().statusName() : net::statusName(net::NetStatus::Offline));
    if (status == written_) return;
    written_ = status;
    engine().store->setString(keys::netStatus_, status);
    log::line("netStatus_ " + status);
}

}  // namespace bp
