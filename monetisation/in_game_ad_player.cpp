/*
 * Runs an advert as a per-frame state machine. play() shows the panel, stops the game clock and
 * takes the back key; each update() then advances a real-time counter and either ends the show
 * through finish() or redraws it. finish() undoes those changes before it reports the outcome to
 * the ad network. Time checks allow 1e-9 for rounding in the summed frame times.
 */
#include "monetisation/in_game_ad_player.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/ui/widgets.h"
#include "match/main_script.h"
#include "monetisation/ad_network.h"
#include "monetisation/ad_settings.h"

#include <algorithm>
#include <cmath>

namespace bp {

namespace {

MainScript* mainScript(Scene& s) {
    Object* o = s.findAny("MainObj");
    return o ? o->get<MainScript>() : nullptr;
}

void setText(Object* o, const std::string& text) {
    if (!o) return;
    if (auto* l = o->get<Label>()) l->text = text;
}

const char* completionName(AdCompletion c) {
    switch (c) {
        case AdCompletion::Completed: return "watched to the end";
        case AdCompletion::Skipped: return "skipped";
        case AdCompletion::Unknown: return "left in the middle";
    }
    return "";
}

}  // namespace

InGameAdPlayer::~InGameAdPlayer() { adNetwork().detach(this); }

void InGameAdPlayer::created() {
    adNetwork().attach(this);
    if (adPanel) adPanel->setActive(false);
}

void InGameAdPlayer::update() {
    AdNetwork& n = adNetwork();
    n.deliver();
    if (!playing_) {
        // Taking the flag also clears it, so an old loss can't end the next advert on its first
        // frame.
        n.takeWindowLost();  // losing the window with no advert up means nothing here
        return;
    }
    advance();
    n.deliver();  // the end of a show is told in the frame it ends
}

void InGameAdPlayer::play(const std::string& placement) {
    placement_ = placement;
    elapsed_ = 0;
    playing_ = true;
    if (adPanel) {
        adPanel->setActive(true);
        setAlpha(*adPanel, 1.f);
    }
    // The advert covers the game, which waits for it: no match goes on behind it.
    Clock& clock = engine().clock();
    // Saved before the clock is stopped, since finish() restores this value.
    savedTimeScale_ = clock.timeScale();
    clock.setTimeScale(0);
    if (MainScript* m = mainScript(scene())) {
        backKeyWas_ = m->escapeButtonStatusEnabled;
        m->escapeButtonStatusDisable();
    }
    log::line("Ad player: " + placement + " on the screen");
    refresh();
}

void InGameAdPlayer::advance() {
    AdNetwork& n = adNetwork();
    // Unscaled time, because play() has set the time scale to 0 and scaled time would stand still.
    elapsed_ += engine().clock().unscaledDeltaTime();
    if (n.replaying()) {
        // A replayed show ends where the one it keeps ended, however this viewer would end it.
        AdCompletion kept;
        if (n.replayedShowEnd(kept)) return finish(int(kept));
        n.takeWindowLost();
        return refresh();
    }
    // Tested first, so a window lost in the frame the advert would complete still counts as
    // Unknown.
    if (n.takeWindowLost()) return finish(int(AdCompletion::Unknown));
    if (!n.interactive()) {
        if (n.viewer() == AdViewer::Abandon && elapsed_ + 1e-9 >= scriptedAbandonAt)
            return finish(int(AdCompletion::Unknown));
        // The Watch viewer matches neither case and runs on to advertSeconds.
        if (n.viewer() == AdViewer::Skip && skippable()) return finish(int(AdCompletion::Skipped));
    }
    // The back key skips once skipping is offered, and does nothing before.
    if (Input::backPressed() && skippable()) return finish(int(AdCompletion::Skipped));
    if (elapsed_ + 1e-9 >= advertSeconds) return finish(int(AdCompletion::Completed));
    refresh();
}

void InGameAdPlayer::refresh() {
    const double left = std::max(0.0, advertSeconds - elapsed_);
    // Rounds up: 2.5 s into a 6 s advert leaves 3.5 and shows 4. Taking off 1e-9 keeps a remainder
    // of 3.0000000001 at 3.
    setText(countdownLabel, "REWARD IN " + std::to_string(int(std::ceil(left - 1e-9))));
    const bool canSkip = skippable();
    if (skipButton) skipButton->setActive(canSkip);
    if (skipHintLabel) {
        skipHintLabel->setActive(!canSkip);
        setText(skipHintLabel, "SKIP IN " + std::to_string(int(std::ceil(skippableAfter - elapsed_ - 1e-9))));
    }
    if (progressFill) {
        const float w = progressWidth * float(std::clamp(elapsed_ / advertSeconds, 0.0, 1.0));
        if (auto* sp = progressFill->get<Sprite>()) sp->size.x = w;
        glm::vec3 p = progressFill->localPosition();
        // Shifts the centre by half the width so the left edge stays fixed: at 1.5 of 6 s and
        // width 1000, w is 250 and x is -375, leaving the edge at -500.
        progressFill->setLocalPosition({-progressWidth * 0.5f + w * 0.5f, p.y, p.z});
    }
    if (ball) {
        glm::vec3 p = ball->localPosition();
        // The absolute sine gives hops of up to 120 above ballFloor, each about 1.1 s long.
        ball->setLocalPosition({p.x, ballFloor + 120.f * float(std::abs(std::sin(elapsed_ * 2.8))), p.z});
    }
}

void InGameAdPlayer::finish(int state) {
    const auto how = AdCompletion(state);
    playing_ = false;
    if (adPanel) adPanel->setActive(false);
    Clock& clock = engine().clock();
    // Unless the game set its own time scale meanwhile (a return to the menu), it goes on as it was.
    if (clock.timeScale() == 0) clock.setTimeScale(savedTimeScale_);
    // Given back only if it was enabled before; the promotion panel may already have disabled it
    // for itself.
    if (MainScript* m = mainScript(scene()))
        if (backKeyWas_) m->escapeButtonStatusEnable();
    log::line("Ad player: " + placement_ + " " + completionName(how));
    adNetwork().showEnded(how);
}

void InGameAdPlayer::skipAdvert() {
    AdNetwork& n = adNetwork();
    AdCompletion kept;
    if (n.replaying()) {
        // In a replay the tap can't choose the ending: it finishes the show only if the replay has
        // an end for this moment.
        if (playing_ && n.replayedShowEnd(kept)) finish(int(kept));
        return;
    }
    // Also false when no advert is playing, so a late tap can't finish a show twice.
    if (skippable()) finish(int(AdCompletion::Skipped));
}

void InGameAdPlayer::clickAdvert() {
    if (!playing_) return;
    adNetwork().showClicked();
    const std::string link = storeLinkOf(adSettings().promotedStoreId);
    if (engine().openUrl) engine().openUrl(link);
    else log::line("no way to open " + link + " here");
}

}  // namespace bp
