#include "engine/audio/peak_limiter.h"

#include <algorithm>
#include <cmath>

namespace bp {

PeakLimiter::PeakLimiter(float ceiling, int sampleRate)
    : ceiling_(ceiling),
      holdFrames_(static_cast<int>(kHoldSeconds * static_cast<float>(sampleRate))),
      release_(1.f - std::exp(-1.f / (kReleaseSeconds * static_cast<float>(sampleRate)))) {
    restOf_.fill(1.f);
    ramp_.fill(1.f);
}

void PeakLimiter::process(float* samples, int n, float* gains) {
    for (int i = 0; i < n; ++i) {
        const float x = std::isfinite(samples[i]) ? samples[i] : 0.f;
        const float a = std::fabs(x);
        const float need = a > ceiling_ ? ceiling_ / a : 1.f;

        // The window: this block up to here, and the previous block after here.
        block_[inBlock_] = need;
        blockLowest_ = inBlock_ == 0 ? need : std::min(blockLowest_, need);
        const float lowest = std::min(blockLowest_, restOf_[inBlock_ + 1]);
        if (++inBlock_ == kWindow) {
            restOf_[kWindow] = 1.f;  // nothing before a full window: already covered
            for (int k = kWindow - 1; k >= 0; --k) restOf_[k] = std::min(block_[k], restOf_[k + 1]);
            inBlock_ = 0;
        }

        // Down at once (the ramp below smooths it), held a moment, then back up gently.
        const bool dip = lowest <= envelope_;
        const float settled = hold_ > 0 ? envelope_ : std::min(lowest, envelope_ + (1.f - envelope_) * release_);
        envelope_ = dip ? lowest : settled;
        hold_ = dip ? holdFrames_ : std::max(hold_ - 1, 0);

        rampSum_ += static_cast<double>(envelope_) - static_cast<double>(ramp_[at_]);
        ramp_[at_] = envelope_;
        gain_ = std::min(1.f, static_cast<float>(rampSum_ * (1.0 / kLookahead)));

        const float out = delay_[at_] * gain_;
        delay_[at_] = x;
        at_ = at_ + 1 == kLookahead ? 0 : at_ + 1;
        // The ramp already keeps the output under the ceiling; this only absorbs rounding.
        samples[i] = std::clamp(out, -ceiling_, ceiling_);
        if (gains) gains[i] = gain_;
    }
}

}  // namespace bp
