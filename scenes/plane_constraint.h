// Keeps a body in the y-z plane the match is played in: its x position stays put and, when asked,
// it turns only about x. The scene's equivalent of a rigid body's axis locks: the players' root
// torsos and the ball carry it, so a sideways knock never leaves a player lying where the game's
// self-righting (about x only) cannot stand him up, and ball and players stay in line.
#pragma once
#include "engine/core/behaviour.h"

namespace bp {

class PlaneConstraint : public BehaviourOf<PlaneConstraint> {
public:
    float x = 0.f;               // the plane the body stays in
    bool turnAboutXOnly = true;  // also lock turning about y and z
    float slack = 0.02f;         // x drift (units) tolerated before the body is put back

    void fixedUpdate() override;
};

}  // namespace bp
