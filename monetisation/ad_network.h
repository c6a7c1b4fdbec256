// The video-ad SDK the game talks to. No ad network is reachable from here, so this is the
// game's own: the calls a network's SDK offers (a privacy setting, whether the platform is
// supported, initialise, load and show a placement, a listener told of every step), played by
// one backend, the in-game ad player (monetisation/in_game_ad_player.h), a full-screen panel of
// the game scene that plays a house advert.
//
// Everything happens on the main thread; callbacks are never made from inside the call that
// asked for them: they are delivered by the ad player once a frame (the show's end at once).
//
// Who decides how a show ends: in a window, the person in front of it (watch to the end, skip
// once skipping is offered, or close or minimise the window). A headless run has nobody there,
// so the app picks a scripted viewer (`--ads`).
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bp {

class InGameAdPlayer;

// How a show ended: watched to the end, skipped, or neither (the window was lost mid-show).
enum class AdCompletion { Completed, Skipped, Unknown };

// The scripted viewer of a headless run.
enum class AdViewer {
    Watch,       // watches every advert to its end
    Skip,        // skips as soon as skipping is offered
    Abandon,     // loses the window in the middle of every advert
    Fail,        // every load and every show fails
    Unsupported  // the platform has no ads at all
};

// Parses "complete", "skip", "abandon", "fail" or "none"; false for anything else.
bool parseAdViewer(std::string_view text, AdViewer& out);

// What the game asks of the ad layer and what it is told. The answers come from outside the game
// (a person, a network), yet a video shown in the middle of a match holds the match up, so a
// replay keeps every answer and hands the same ones back when it plays the match again.
enum class AdQuestion : uint8_t { Supported = 1, Initialise = 2, Load = 3, Show = 4, ShowEnd = 5 };
struct AdAnswer {
    AdQuestion question = AdQuestion::Supported;
    int value = 0;    // ShowEnd: the AdCompletion; else 1 for yes, 0 for no
    std::string why;  // why not, for a no to Initialise, Load or Show
};
class AdAnswerTap {
public:
    virtual ~AdAnswerTap() = default;
    // Told of each answer the ad layer gives the game while nothing replays it.
    virtual void heard(const AdAnswer& answer) = 0;
    // True while a replay answers in the ad layer's place.
    virtual bool replaying() = 0;
    // The answer the replay kept for `question` at this moment; false when it kept none (the game
    // is then told no, and a video on the screen goes on).
    virtual bool replayed(AdQuestion question, AdAnswer& out) = 0;
};

class AdListener {
public:
    AdListener() = default;
    // A copy (a scene template's copy) has asked for nothing yet.
    AdListener(const AdListener&) {}
    AdListener& operator=(const AdListener&) { return *this; }
    virtual ~AdListener();

    virtual void adInitialised() {}
    virtual void adInitialisationFailed(const std::string& /*why*/) {}
    virtual void adLoaded(const std::string& /*placement*/) {}
    virtual void adLoadFailed(const std::string& /*placement*/, const std::string& /*why*/) {}
    virtual void adShowFailed(const std::string& /*placement*/, const std::string& /*why*/) {}
    virtual void adShowStarted(const std::string& /*placement*/) {}
    virtual void adShowClicked(const std::string& /*placement*/) {}
    virtual void adShowComplete(const std::string& /*placement*/, AdCompletion /*state*/) {}
};

class AdNetwork {
public:
    static AdNetwork& instance();

    // ---- The app's side -------------------------------------------------------------------------
    // Makes ads available with a fresh state (nothing initialised or loaded). `interactive`: a
    // person decides how shows end (a window); otherwise `viewer` does. Until installed, the
    // platform counts as unsupported.
    void install(AdViewer viewer, bool interactive);
    void uninstall();
    // The window was closed, minimised or hidden. Safe from any thread.
    void windowLost() { windowLost_ = true; }

    // ---- The game's side ------------------------------------------------------------------------
    void setMetaData(const std::string& section, const std::string& key, const std::string& value);
    std::string metaData(const std::string& section, const std::string& key) const;
    bool isSupported() const;
    void initialize(const std::string& gameId, bool testMode, AdListener* listener);
    void load(const std::string& placement, AdListener* listener);
    void show(const std::string& placement, AdListener* listener);

    bool isInitialized() const { return initialised_; }
    bool isLoaded(const std::string& placement) const;
    bool isShowing() const { return showing_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }

    // ---- The ad player's side -------------------------------------------------------------------
    void attach(InGameAdPlayer* player);
    void detach(InGameAdPlayer* player);
    void deliver();                      // the callbacks that are due
    void showClicked();                  // the advert was tapped
    void showEnded(AdCompletion state);  // the advert is off the screen
    bool interactive() const { return interactive_; }
    AdViewer viewer() const { return viewer_; }
    bool takeWindowLost() { return windowLost_.exchange(false); }

    void forget(AdListener* listener);  // a listener that goes is never called again

    // ---- A replay's side ------------------------------------------------------------------------
    void setAnswerTap(AdAnswerTap* tap) { tap_ = tap; }
    bool replaying() const { return tap_ && tap_->replaying(); }
    // While replaying: how the video on the screen ends at this moment, if the replay says it does.
    bool replayedShowEnd(AdCompletion& out);

private:
    enum class Kind { Initialised, InitFailed, Loaded, LoadFailed, ShowFailed, ShowStarted, ShowClicked, ShowComplete };
    struct Event {
        Kind kind;
        AdListener* to;
        std::string placement;
        std::string why;
        AdCompletion state = AdCompletion::Unknown;
    };
    void post(Kind kind, AdListener* to, const std::string& placement, const std::string& why = {},
              AdCompletion state = AdCompletion::Unknown);
    // The answer to `question`: the replay's when one is playing, else `own` (which the tap hears).
    AdAnswer answer(AdQuestion question, AdAnswer own) const;
    bool supportedHere() const;

    bool installed_ = false;
    bool interactive_ = false;
    AdViewer viewer_ = AdViewer::Watch;
    std::atomic<bool> windowLost_{false};
    bool initialised_ = false;
    std::string gameId_;
    bool testMode_ = false;
    std::map<std::string, std::map<std::string, std::string>> meta_;
    std::map<std::string, bool> loaded_;  // placement -> one show's worth is ready
    bool showing_ = false;
    std::string showPlacement_;
    AdListener* showListener_ = nullptr;
    InGameAdPlayer* player_ = nullptr;
    std::vector<Event> queue_;
    std::vector<Event>* delivering_ = nullptr;
    AdAnswerTap* tap_ = nullptr;
};

inline AdNetwork& adNetwork() { return AdNetwork::instance(); }

}  // namespace bp
