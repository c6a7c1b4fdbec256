// What a match needs is made before it starts: with a backend that plays real samples, every
// sound clip exists once the game scene is built, and a CPU match's first physics steps (its
// kick-off whistle, kicks, bounces, falls) make no clip and no texture. Made inside a contact
// handler inside a step, a clip is a step of several milliseconds.
#include "engine/audio/clip_synth.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/gfx/texture_library.h"
#include "engine/random/random.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "scenes/scenes.h"

#include <gtest/gtest.h>

using namespace bp;

namespace {

struct Made {
    size_t clips = ClipLibrary::synthesisedCount();
    size_t textures = TextureLibrary::madeCount();
};

}  // namespace

TEST(MadeBeforeTheMatch, TheFirstStepsOfAMatchMakeNoClipAndNoTexture) {
    Mixer mixer;  // outlives the engine: its sources go quiet as the scene is torn down
    ScratchGame game;
    ASSERT_TRUE(game.ok()) << game.error();
    Engine& e = game.engine();
    e.audio = &mixer;
    rng().seed(3);
    registerScenes(e);
    e.loadSceneNow(1);
    EXPECT_EQ(ClipLibrary::synthesisedCount(), clipNames().size()) << "every clip is there once the scene is built";

    e.runFrames(12);
    startMatchMode(*e.scene().find("MainObj")->get<MainScript>(), "cpu");
    const Made before;
    const uint64_t steps0 = e.clock().fixedStepCount();
    int framesWithSound = 0;
    while (e.clock().fixedStepCount() - steps0 < 750) {  // 15 s of play
        e.runFrame(1.0 / 60);
        framesWithSound += mixer.activeVoices() > 0;
    }
    const Made after;
    EXPECT_GT(framesWithSound, 0) << "the match was heard, so its clips were asked for";
    EXPECT_EQ(after.clips, before.clips) << "clips made during the match's steps";
    EXPECT_EQ(after.textures, before.textures) << "textures made during the match's steps";
}
