// The last stage of the mix: a look-ahead peak limiter. The signal comes out kLookahead frames
// late, and in that time the gain has already ramped down far enough for the loudest sample on
// its way, so the output never passes the ceiling and is never cut flat. After a peak the gain
// holds a moment (so a low note is not bent within its own cycle), then recovers smoothly.
// Real time safe: fixed buffers, a few operations a sample, no allocation.
#pragma once

#include <array>

namespace bp {

class PeakLimiter {
public:
    static constexpr int kLookahead = 64;         // 1.45 ms at 44100 Hz: the length of the attack ramp
    static constexpr float kHoldSeconds = 0.02f;  // longer than a cycle of the kick's thump
    static constexpr float kReleaseSeconds = 0.12f;

    PeakLimiter(float ceiling, int sampleRate);

    // In place: sample i becomes input sample i - kLookahead, scaled by the gain. With gains
    // given, the gain each sample got is written there too, for measuring.
    void process(float* samples, int n, float* gains = nullptr);
    // The gain on the last sample that came out: 1 untouched, lower while limiting.
    float gain() const { return gain_; }
    float ceiling() const { return ceiling_; }

private:
    // The lowest gain any of the last kWindow inputs needs, by blocks of kWindow: the minimum
    // of the current block so far with the minimum of the rest of the previous block
    // (van Herk / Gil-Werman), two comparisons a sample whatever the signal does.
    static constexpr int kWindow = kLookahead + 1;

    float ceiling_;
    int holdFrames_;
    float release_;  // share of the way back to 1 the gain recovers each frame

    std::array<float, kWindow> block_{};        // what this block's inputs need
    std::array<float, kWindow + 1> restOf_{};   // previous block: the lowest from each place on
    float blockLowest_ = 1.f;
    int inBlock_ = 0;
    // The held and released gain, averaged over kLookahead frames: the average turns each drop
    // into a ramp that ends exactly when the sample that asked for it comes out.
    std::array<float, kLookahead> ramp_{};
    double rampSum_ = kLookahead;
    float envelope_ = 1.f;
    int hold_ = 0;
    // The signal on its way out, at the same place as the ramp.
    std::array<float, kLookahead> delay_{};
    int at_ = 0;
    float gain_ = 1.f;
};

}  // namespace bp
