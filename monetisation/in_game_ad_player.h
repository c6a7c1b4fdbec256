// The ad SDK's one backend: a full-screen panel of the game scene that plays a short house
// advert drawn by the game (the promoted game's card, a bouncing ball and a countdown). It can be
// skipped once a few seconds have gone, reports completed when it runs to its end, and reports
// neither when the window is lost in the middle (closed or minimised). The game behind it stands
// still and the back key belongs to the advert while it plays, as on a phone, where the advert
// covers the game.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <string>

namespace bp {

class InGameAdPlayer : public BehaviourOf<InGameAdPlayer> {
public:
    // Set in the scene.
    Object* adPanel = nullptr;         // the full-screen panel, inactive while no advert plays
    Object* countdownLabel = nullptr;  // seconds to the reward
    Object* skipHintLabel = nullptr;   // seconds to the skip
    Object* skipButton = nullptr;
    Object* progressFill = nullptr;    // grows along the bottom edge
    Object* ball = nullptr;            // bounces on the advert's card
    float progressWidth = 1000.f;
    float ballFloor = 0.f;             // the ball's lowest local y
    double advertSeconds = 6.0;        // real seconds of the advert
    double skippableAfter = 3.0;
    double scriptedAbandonAt = 2.0;    // when a scripted viewer loses the window

    ~InGameAdPlayer() override;

    void created() override;
    void update() override;

    // The SDK's show: puts the advert on the screen.
    void play(const std::string& placement);
    // The panel's controls.
    void skipAdvert();   // once skipping is offered
    void clickAdvert();  // the advert's card: the promoted game's store page

    bool playing() const { return playing_; }
    bool skippable() const { return playing_ && elapsed_ + 1e-9 >= skippableAfter; }
    double elapsed() const { return elapsed_; }

private:
    void advance();
    void refresh();
    void finish(int state);  // an AdCompletion

    bool playing_ = false;
    double elapsed_ = 0;
    std::string placement_;
    double savedTimeScale_ = 1;
    bool backKeyWas_ = true;
};

}  // namespace bp
