/*
 * Maps each named call to a clip and a number of copies, which play() starts together on this
 * object's AudioSource. Without a source the calls are silent. The jump alone passes through a
 * gate, closed by its own routine.
 */
#include "extras/effect_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/random/random.h"
#include "match/main_script.h"

namespace bp {

void effectController::start() {
    // A controller that is already set is kept; the lookup only fills a null.
    if (!m)
        if (Object* o = scene().find("MainObj")) m = o->get<MainScript>();
}

// Stacking a one-shot is how a sound is made louder: the copies add up.
void effectController::play(const std::string& clip, int times) const {
    auto* src = object()->get<AudioSource>();
    if (!src) return;
    for (int i = 0; i < times; ++i) src->playOneShot(clip);
}

void effectController::PlayClick() { play(Click, 1); }

void effectController::PlayJump() {
    if (!isAvailableJump) return;
    play(Jump, 1);
    startRoutine("jumpAvailableNum", jumpAvailableNum());
}

// Jumps arriving while the flag is down are dropped, not queued, and do not lengthen the 0.01 s
// wait.
Routine effectController::jumpAvailableNum() {
    isAvailableJump = false;
    co_await WaitForSeconds(0.01);
    isAvailableJump = true;
}

void effectController::playJumpUp() { play(swooshBacak1, 1); }
void effectController::playPopInst() { play(popInst, 3); }
void effectController::playPopTake() { play(popTake, 3); }
void effectController::playMultiClick() { play(multiClick, 3); }
void effectController::playJumpDown() { play(jumpDownSound, 1); }

void effectController::playPunch() {
    if (punchs.empty()) return;
    // One clip is picked and stacked three times, not three different ones. The empty check above
    // comes first because an empty list has no valid index.
    play(punchs[size_t(rng().below(int(punchs.size())))], 3);
}

void effectController::PlaymacSonu() { play(hakemDudukMacSonu, 2); }
void effectController::PlaykafaPunch() { play(kafaPunch, 1); }
void effectController::PlayhakemDudukKisa() { play(hakemDudukKisa, 1); }
void effectController::bigwingold() { play(bigwin, 1); }
void effectController::coin_spending() { play(cspend, 9); }
void effectController::unlockedform() { play(bigwin, 1); }
void effectController::PotayaCarpma() { play(potayaCarpma, 1); }

}  // namespace bp
