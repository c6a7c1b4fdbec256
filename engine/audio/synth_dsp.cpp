// The shared wavetables, built on first use.
#include "engine/audio/synth_dsp.h"

namespace bp::synth {

// Static storage matters: an Osc keeps only a pointer to its table.
const Wavetable& sineTable() {
    static const Wavetable t = Wavetable::additive(1, [](int) { return 1.f; });
    return t;
}

const Wavetable& sawTable() {
    static const Wavetable t = Wavetable::additive(12, [](int h) { return 1.f / h; });
    return t;
}

const Wavetable& squareTable() {
    // Even harmonics get zero, leaving 1, 3, 5, 7 and 9 at 1/h.
    static const Wavetable t = Wavetable::additive(9, [](int h) { return (h % 2) ? 1.f / h : 0.f; });
    return t;
}

}  // namespace bp::synth
