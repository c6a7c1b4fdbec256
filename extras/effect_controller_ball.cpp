/*
 * Plays the ball's one-shots on its own object's AudioSource, with separate gates for kick and
 * ground so that neither silences the other.
 */
#include "extras/effect_controller_ball.h"

#include "engine/audio/audio_source.h"
#include "match/main_script.h"

namespace bp {

void effectControllerBall::play(const std::string& clip) const {
    if (auto* src = object()->get<AudioSource>()) src->playOneShot(clip);
}

// In the menu the ball only rolls about, so its sounds are spaced out much further.
double effectControllerBall::cooldown() const {
    // Without a match controller the menu's spacing applies.
    return m && (m->blueAttacking || m->redttacking) ? 0.15 : 1.0;
}

void effectControllerBall::PlayTopDirek() { play(topDirek1); }
void effectControllerBall::PlayBasket() { play(basket_); }

void effectControllerBall::BallKickSound() {
    if (!isAvailableBall2) return;
    play(ballShootSound);
    startRoutine("ball2Num", ball2Num());
}

void effectControllerBall::PlayTopYereCarpma() {
    if (!isAvailableBall3) return;
    play(topYereCarma);
    startRoutine("ball3Num", ball3Num());
}

// The wait is fixed when it starts: a kick in the menu holds the gate for 1 s even if a match
// begins 0.2 s later.
Routine effectControllerBall::ball2Num() {
    isAvailableBall2 = false;
    co_await WaitForSeconds(cooldown());
    isAvailableBall2 = true;
}

Routine effectControllerBall::ball3Num() {
    isAvailableBall3 = false;
    co_await WaitForSeconds(cooldown());
    isAvailableBall3 = true;
}

}  // namespace bp
