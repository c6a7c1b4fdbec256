// Easing: named curves and curves authored in the scene (keyframes with tangents).
#pragma once
#include <vector>

namespace bp {

enum class Ease { Linear, OutQuad, InQuad, InOutQuad, OutCubic, InOutCubic, InOutSine, OutBack, OutBounce, Curve };

// The ease a tween uses when none is given.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

struct CurveKey {
    float time, value, inTangent = 0.f, outTangent = 0.f;
};

// Cubic Hermite between keys; clamps outside the first and last key.
class Curve {
public:
    Curve() = default;
    explicit Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {}
    static Curve linear() { return Curve({{0, 0, 1, 1}, {1, 1, 1, 1}}); }
    static Curve easeInOut() { return Curve({{0, 0, 0, 0}, {1, 1, 0, 0}}); }
    float evaluate(float t) const;
    bool empty() const { return keys_.empty(); }
    const std::vector<CurveKey>& keys() const { return keys_; }

private:
    std::vector<CurveKey> keys_;
};

float applyEase(Ease e, float t);

}  // namespace bp
