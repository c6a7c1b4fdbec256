// A goal thins out wherever it stands between the camera and a player or the ball: its netting
// and its posts and bar, so a keeper pushed back into his goal, or seen past the near post, is
// never played behind a curtain of net or a bar of wood. Drawing only.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <glm/mat4x4.hpp>
#include <vector>

namespace bp {

class GoalFade : public BehaviourOf<GoalFade> {
public:
    std::vector<Object*> watched;  // the four players and the ball
    std::vector<Object*> cameras;  // the match cameras; the one that is on looks
    float fadedAlpha = 0.12f;      // netting still there, only faint
    float fadedFrameAlpha = 0.3f;  // the posts and bar keep a little more
    float rate = 4.f;              // back to as authored once nobody is behind; going faint is at once

    void lateUpdate() override;

    // The camera that is on: the first of `cameras` that is active with a live lens.
    const Object* eye() const;

private:
    struct Piece {
        ObjectRef object;
        float restAlpha;
        bool net;
        glm::mat4 world{0.f};   // the pose `toUnit` was worked out for (power-ups resize goals)
        glm::mat4 toUnit{1.f};  // world to the drawn box's unit space
    };
    void refresh();
    // The points of the watched that the goal may hide: each one's middle and its body parts'.
    void gatherPoints();
    bool hiddenBehind(const Piece& p, const glm::vec3& eye) const;
    std::vector<Piece> pieces_;  // found on the first frame: each drawn child and its own alpha
    glm::vec3 lo_{0.f}, hi_{0.f};  // around every piece, so a look that passes wide is one test
    glm::mat4 goalWorld_{0.f};     // the goal's pose the pieces were last worked out for
    std::vector<glm::vec3> points_;
};

}  // namespace bp
