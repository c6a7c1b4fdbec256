/*
 * Plays the part of an ad SDK inside the game, with the advert drawn by the scene's
 * InGameAdPlayer. Requests work out their own yes or no, pass it through answer, where a tap may
 * record it or put a replay's answer in its place, and queue an event. Listeners hear nothing
 * until deliver runs, so no request calls back into its caller. The order is initialize, load,
 * show; each show needs a fresh load, and one advert plays at a time.
 */
#include "monetisation/ad_network.h"

#include "engine/log/log.h"
#include "monetisation/in_game_ad_player.h"

#include <algorithm>

namespace bp {

// An unknown word returns false and leaves `out` as it was.
bool parseAdViewer(std::string_view text, AdViewer& out) {
    if (text == "complete") out = AdViewer::Watch;
    else if (text == "skip") out = AdViewer::Skip;
    else if (text == "abandon") out = AdViewer::Abandon;
    else if (text == "fail") out = AdViewer::Fail;
    else if (text == "none") out = AdViewer::Unsupported;
    else return false;
    return true;
}

// Queued events hold bare pointers, so a listener takes itself out of them as it goes.
AdListener::~AdListener() { adNetwork().forget(this); }

AdNetwork& AdNetwork::instance() {
    static AdNetwork network;
    return network;
}

// Puts the network back to its state before initialize, dropping undelivered events. The attached
// player and the tap are not touched.
void AdNetwork::install(AdViewer viewer, bool interactive) {
    installed_ = true;
    viewer_ = viewer;
    interactive_ = interactive;
    windowLost_ = false;
    initialised_ = false;
    gameId_.clear();
    testMode_ = false;
    meta_.clear();
    loaded_.clear();
    showing_ = false;
    showPlacement_.clear();
    showListener_ = nullptr;
    queue_.clear();
}

void AdNetwork::uninstall() {
    // Borrows install for the reset. The flag must be cleared after it, because install sets it to
    // true.
    install(AdViewer::Watch, false);
    installed_ = false;
}

void AdNetwork::setMetaData(const std::string& section, const std::string& key, const std::string& value) {
    meta_[section][key] = value;
}

std::string AdNetwork::metaData(const std::string& section, const std::string& key) const {
    auto s = meta_.find(section);
    if (s == meta_.end()) return {};
    auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

bool AdNetwork::supportedHere() const { return installed_ && viewer_ != AdViewer::Unsupported; }

// Goes through answer, so each call is recorded or replayed. The requests below use supportedHere
// instead, which keeps them from adding a second question of their own.
bool AdNetwork::isSupported() const {
    return answer(AdQuestion::Supported, {AdQuestion::Supported, supportedHere() ? 1 : 0}).value == 1;
}

// Without a tap the network's own answer stands; while recording it stands and is also heard; in a
// replay it is discarded for the kept one.
AdAnswer AdNetwork::answer(AdQuestion question, AdAnswer own) const {
    if (!tap_) return own;
    if (tap_->replaying()) {
        AdAnswer kept;
        // What the replay did not keep is a no: the ad layer here is never asked in its place.
        if (!tap_->replayed(question, kept)) return {question, 0, "the replay kept no answer"};
        return kept;
    }
    tap_->heard(own);
    return own;
}

bool AdNetwork::replayedShowEnd(AdCompletion& out) {
    AdAnswer kept;
    if (!replaying() || !tap_->replayed(AdQuestion::ShowEnd, kept)) return false;
    // The number comes from a file, so it is held within the range of the enum before the cast.
    out = AdCompletion(std::clamp(kept.value, int(AdCompletion::Completed), int(AdCompletion::Unknown)));
    return true;
}

bool AdNetwork::isLoaded(const std::string& placement) const {
    auto it = loaded_.find(placement);
    return it != loaded_.end() && it->second;
}

void AdNetwork::post(Kind kind, AdListener* to, const std::string& placement, const std::string& why,
                     AdCompletion state) {
    // Requests may come without a listener; their events are simply not queued.
    if (to) queue_.push_back({kind, to, placement, why, state});
}

void AdNetwork::initialize(const std::string& gameId, bool testMode, AdListener* listener) {
    std::string why;
    if (!supportedHere()) why = "ads are not supported here";
    else if (gameId.empty()) why = "no game identifier";
    // `why` is empty exactly when the network's own answer is yes. In a replay the kept value
    // decides, so the checks above can be overruled.
    const AdAnswer a = answer(AdQuestion::Initialise, {AdQuestion::Initialise, why.empty() ? 1 : 0, why});
    if (a.value != 1) {
        post(Kind::InitFailed, listener, {}, a.why);
        return;
    }
    gameId_ = gameId;
    testMode_ = testMode;
    initialised_ = true;
    post(Kind::Initialised, listener, {});
}

void AdNetwork::load(const std::string& placement, AdListener* listener) {
    std::string why;
    if (!supportedHere()) why = "ads are not supported here";
    else if (!initialised_) why = "not initialised";
    else if (viewer_ == AdViewer::Fail) why = "no advert to load";
    // Under the Fail viewer initialising can succeed while each load is refused here, unless a
    // replay answers otherwise.
    const AdAnswer a = answer(AdQuestion::Load, {AdQuestion::Load, why.empty() ? 1 : 0, why});
    if (a.value != 1) {
        log::line("Ad load failed: " + placement + " (" + a.why + ")");
        post(Kind::LoadFailed, listener, placement, a.why);
        return;
    }
    // The house advert is drawn by the game: it is ready as soon as the next frame.
    loaded_[placement] = true;
    post(Kind::Loaded, listener, placement);
}

void AdNetwork::show(const std::string& placement, AdListener* listener) {
    // The first reason that applies is the one reported: an advert already showing is named before
    // a missing load.
    std::string why;
    if (!supportedHere()) why = "ads are not supported here";
    else if (!initialised_) why = "not initialised";
    else if (viewer_ == AdViewer::Fail) why = "the advert would not play";
    else if (showing_) why = "another advert is on the screen";
    else if (!isLoaded(placement)) why = "not loaded";
    else if (!player_) why = "no ad player in this scene";
    AdAnswer a = answer(AdQuestion::Show, {AdQuestion::Show, why.empty() ? 1 : 0, why});
    // A replay's yes still needs the scene's player, free, to put the advert on.
    if (a.value == 1 && (showing_ || !player_))
        a = {AdQuestion::Show, 0, showing_ ? "another advert is on the screen" : "no ad player in this scene"};
    if (a.value != 1) {
        log::line("Ad show failed: " + placement + " (" + a.why + ")");
        post(Kind::ShowFailed, listener, placement, a.why);
        return;
    }
    // One load is good for one show.
    loaded_[placement] = false;
    // The show is registered before play, so a player that reports a click or an end at once finds
    // it in progress.
    showing_ = true;
    showPlacement_ = placement;
    showListener_ = listener;
    windowLost_ = false;
    player_->play(placement);
    post(Kind::ShowStarted, listener, placement);
}

void AdNetwork::attach(InGameAdPlayer* player) { player_ = player; }

void AdNetwork::detach(InGameAdPlayer* player) {
    // Only the current player can detach. If a new scene's player attached before the old one
    // left, the old one's late call changes nothing.
    if (player_ != player) return;
    player_ = nullptr;
    // The scene went with the advert on it: nobody is left to be told.
    showing_ = false;
    showListener_ = nullptr;
}

void AdNetwork::showClicked() {
    if (showing_) post(Kind::ShowClicked, showListener_, showPlacement_);
}

void AdNetwork::showEnded(AdCompletion state) {
    // A second end for the same show is ignored, so the listener gets one completion per show.
    if (!showing_) return;
    // How a show ends is the viewer's answer (a replay gave it already).
    if (tap_ && !tap_->replaying()) tap_->heard({AdQuestion::ShowEnd, int(state)});
    // Cleared before the listener is told, so its callback is free to ask for another show.
    showing_ = false;
    post(Kind::ShowComplete, showListener_, showPlacement_, {}, state);
    showListener_ = nullptr;
}

void AdNetwork::forget(AdListener* listener) {
    // After this no waiting event names the listener, so deliver cannot call one that is gone.
    queue_.erase(std::remove_if(queue_.begin(), queue_.end(), [listener](const Event& e) { return e.to == listener; }),
                 queue_.end());
    // One that goes during a delivery (its scene torn down by a callback) misses the rest of it.
    if (delivering_)
        for (Event& e : *delivering_)
            if (e.to == listener) e.to = nullptr;
    if (showListener_ == listener) showListener_ = nullptr;
}

void AdNetwork::deliver() {
    // A callback may ask for more (a load after initialising): that waits for the next delivery.
    std::vector<Event> due;
    due.swap(queue_);
    // Lets forget reach the batch being delivered. It blanks entries rather than erasing them, so
    // the index in the loop stays right.
    delivering_ = &due;
    for (size_t i = 0; i < due.size(); ++i) {
        // Each entry is read just before its call: if the callback of the first event destroys the
        // listener of the third, that entry is null by the time the loop gets there and is
        // skipped.
        const Event e = due[i];
        if (!e.to) continue;
        switch (e.kind) {
            case Kind::Initialised: e.to->adInitialised(); break;
            case Kind::InitFailed: e.to->adInitialisationFailed(e.why); break;
            case Kind::Loaded: e.to->adLoaded(e.placement); break;
            case Kind::LoadFailed: e.to->adLoadFailed(e.placement, e.why); break;
            case Kind::ShowFailed: e.to->adShowFailed(e.placement, e.why); break;
            case Kind::ShowStarted: e.to->adShowStarted(e.placement); break;
            case Kind::ShowClicked: e.to->adShowClicked(e.placement); break;
            case Kind::ShowComplete: e.to->adShowComplete(e.placement, e.state); break;
        }
    }
    delivering_ = nullptr;
}

}  // namespace bp
