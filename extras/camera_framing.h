// The lens of a match camera: while a match is on, it opens and closes and moves the picture's
// centre across it (an off-centre lens) so the players and the ball fill the picture, whatever
// pose the camera motion gives the camera; in the menu it rests as authored. Drawing only.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <glm/vec2.hpp>
#include <vector>

namespace bp {

class Camera;
class MainScript;

class CameraFraming : public BehaviourOf<CameraFraming> {
public:
    std::vector<Object*> subjects;  // who must be in the picture: the four players and the ball
    MainScript* m = nullptr;        // looked up on "MainObj" when created

    float margin = 0.08f;              // share of the half-frame kept clear around the subjects
    float scoreBar = 0.07f;            // share of the frame's height the score and buttons cover at the top
    float closeUpDistance = 6.f;       // metres ahead: nearer than this only a player's head counts,
    float closeUpReach = 0.6f;         // all within this of his top
    float tightestFieldOfView = 18.f;  // vertical degrees: a huddle in midfield is not a close-up
    float widestFieldOfView = 78.f;    // a ball at the top of its flight from a low camera
    float openRate = 5.f;              // opening up to a margin grown thin is quick...
    float closeRate = 1.2f;            // ...closing in again is not, or the picture breathes
    float panRate = 3.f;
    float urgentRate = 14.f;           // when someone is outside the picture
    float restRate = 6.f;              // back to the authored lens once the match is over

    // The lens as the view's half height and the picture's centre, both as tangents of the
    // camera's own view (x right, y up, over the distance ahead).
    struct Lens {
        float halfHeight = 0.f;
        glm::vec2 centre{0.f};
    };
    // The lens for what the camera sees now: the subjects' box with its margin, or the rest lens
    // when no match is on.
    Lens wanted() const;
    // The same, and the subjects' extent in the view (zero when there are none).
    Lens wanted(glm::vec2& lo, glm::vec2& hi) const;
    Lens rest() const;
    const Lens& lens() const { return lens_; }

    void created() override;
    void lateUpdate() override;

    // The picture's shape the lens is framed for (the authored screen's).
    static float aspect();
    static void apply(Camera& c, const Lens& l);

private:
    bool matchOn() const;
    float restFieldOfView_ = 50.f;
    Lens lens_;
};

}  // namespace bp
