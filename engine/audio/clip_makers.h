// The clip synthesisers, one per sound, each returning mono samples at 44100 Hz. Internal to
// the clip library: game code asks findClip() by name.
#pragma once

#include <vector>

namespace bp::synth {

using Samples = std::vector<float>;

Samples whistleShort();
Samples whistleFinal();
Samples matchOverHorn();

Samples jump();
Samples swoosh();
Samples land();
Samples punch(int variant);  // 0..3
Samples knockDown();

Samples kick();
Samples ballBounce(int variant);  // 0..2
Samples groundBounce();
Samples crossbar(int variant);  // 0..1
Samples net();
Samples rimHit();

Samples popSpawn();
Samples popTake();
Samples click();
Samples multiClick();
Samples coinSpend();
Samples coinBigWin();

Samples crowdLoop();
Samples crowdCheer();

Samples musicLoop();

}  // namespace bp::synth
