// The ball's sound player on the object tagged "effectSourceBall": bounces, kicks, crossbar and
// net, with the contact sounds rate-limited more tightly during a match than in the menu.
#pragma once
#include "engine/core/behaviour.h"

#include <string>

namespace bp {

class MainScript;

class effectControllerBall : public BehaviourOf<effectControllerBall> {
public:
    bool isAvailableBall = true;
    bool isAvailableBall2 = true;  // the kick sound may play
    bool isAvailableBall3 = true;  // the ground sound may play
    std::string ballSek1 = "ball_bounce_1";
    std::string ballSek2 = "ball_bounce_2";
    std::string ballSek3 = "ball_bounce_3";
    std::string ballShootSound = "kick";
    std::string macBitti = "match_over";
    std::string potayaCarpma = "rim_hit";
    std::string basket_ = "net";
    std::string topDirek1 = "crossbar_1";
    std::string topDirek2 = "crossbar_2";
    std::string topYereCarma = "ground_bounce";
    MainScript* m = nullptr;  // the match controller (scene)

    void PlayTopDirek();
    void PlayTopYereCarpma();
    void BallKickSound();
    void PlayBasket();

    Routine ball2Num();
    Routine ball3Num();

private:
    void play(const std::string& clip) const;
    double cooldown() const;  // shorter while a match is running
};

}  // namespace bp
