// The pitch, its walls and the two goals with their bars, nets and trigger volumes.
#include "scenes/game_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/tuning.h"

#include <algorithm>
#include <cmath>

namespace bp {

using namespace tuning;

void buildPitch(Scene& s) {
    const PhysicMaterial ground = kit::material(kGroundFriction, kGroundBounce);
    Object& pitch = kit::staticBox(s, "Pitch", nullptr, {0.f, -0.5f, 0.f}, {2.f * kPitchHalfWidth, 1.f, 2.f * kPitchHalfLength},
                                   ground, "Ground");
    // Drawn wider than the corridor the ball plays in: the grass runs up to the stands.
    kit::mesh(pitch, MeshKind::Box, {16.f, 1.f, 2.f * kPitchHalfLength + 4.f}, {1.f, 1.f, 1.f, 1.f}, {0.f, 0.f, 0.f},
              "pitch");

    const PhysicMaterial boards = kit::material(0.3f, kWallBounce);
    Object& walls = kit::node(s, "Walls");
    const glm::vec4 boardColor{0.95f, 0.95f, 0.98f, 1.f};
    for (int side : {-1, 1}) {
        Object& w = kit::staticBox(s, side < 0 ? "WallLeft" : "WallRight", &walls,
                                   {side * (kPitchHalfWidth + 0.5f), kWallHeight * 0.5f, 0.f},
                                   {1.f, kWallHeight, 2.f * kPitchHalfLength}, boards);
        // Only the low advertising board is drawn; the rest of the wall is glass.
        kit::mesh(w, MeshKind::Box, {0.2f, 0.6f, 2.f * kPitchHalfLength}, boardColor,
                  {-side * 0.4f, 0.3f - kWallHeight * 0.5f, 0.f});
    }
    for (int end : {-1, 1})
        kit::staticBox(s, end < 0 ? "WallBackBlue" : "WallBackRed", &walls, {0.f, kWallHeight * 0.5f, end * (kBackWallZ + 0.5f)},
                       {2.f * kPitchHalfWidth + 2.f, kWallHeight, 1.f}, boards);
}

namespace {

// One goal in its own unit space (the goal object's scale makes it world size). The mouth faces
// the pitch at world z -+kGoalMouthZ for both goals: red's goal mirrors z with its scale, and as
// the two goal objects stand at different distances from the centre spot, each goal's frame, net
// and triggers sit as far along its local z as puts its mouth on that line. (Two mouths 0.11
// apart gave the side defending the nearer one a smaller pitch to defend.)
void buildGoal(Scene& s, const char* name, float z, float zScale, const char* goalTag, const char* outTag) {
    Object& g = kit::node(s, name, nullptr, {0.f, 3.18f, z});
    g.setLocalScale({4.34f, 5.f, zScale});

    const float hw = kGoalUnitHalfWidth, bar = kGoalBarUnit;
    // Local z of the mouth, and the goal's depth behind it.
    const float mouth = (std::abs(z) - kGoalMouthZ) / std::abs(zScale);
    const float depth = 2.f * kGoalUnitHalfDepth;
    const float hd = mouth, back = mouth - depth, centre = mouth - depth * 0.5f;
    const float bottom = kGoalUnitBottom, top = kGoalUnitTop, mid = (bottom + top) * 0.5f, height = top - bottom;
    const PhysicMaterial frame = kit::material(0.4f, kPostBounce);
    const PhysicMaterial net = kit::material(0.9f, 0.1f);  // the net swallows the ball
    const glm::vec4 white{1.f, 1.f, 1.f, 1.f};

    for (int side : {-1, 1})
        kit::staticBox(s, side < 0 ? "PostLeft" : "PostRight", &g, {side * (hw - bar * 0.5f), mid, hd - bar * 0.5f},
                       {bar, height, bar}, frame, {}, &white);
    kit::staticBox(s, "Crossbar", &g, {0.f, top - bar * 0.5f, hd - bar * 0.5f}, {2.f * hw, bar, bar}, frame,
                   "kaleDirekUst", &white);

    auto netPiece = [&](const char* n, glm::vec3 pos, glm::vec3 size) {
        Object& o = kit::staticBox(s, n, &g, pos, size, net);
        kit::mesh(o, MeshKind::Box, size, {1.f, 1.f, 1.f, 0.55f}, {0.f, 0.f, 0.f}, "net");
    };
    netPiece("NetBack", {0.f, mid, back}, {2.f * hw, height, 0.01f});
    netPiece("NetTop", {0.f, top, centre}, {2.f * hw, 0.01f, depth});
    netPiece("NetLeft", {-hw, mid, centre}, {0.01f, height, depth});
    netPiece("NetRight", {hw, mid, centre}, {0.01f, height, depth});

    // Wholly behind the line and under the bar: only a ball that is in counts.
    const float front = hd - kGoalTriggerFromMouthUnit, inBack = back + 0.02f;
    const float under = top - bar - 0.01f;
    kit::triggerBox(s, "GoalTrigger", &g, {0.f, (under + bottom) * 0.5f, (front + inBack) * 0.5f},
                    {2.f * hw - 0.04f, under - bottom, front - inBack}, goalTag);
    // Over the bar and on past the back of the goal up to the back wall: the ball left the pitch.
    const float backWallUnit = -(kBackWallZ - std::abs(z)) / std::abs(zScale);
    const float outBottom = top + 0.01f, outTop = top + 4.f;
    const float outFront = hd, outBack = std::min(back, backWallUnit);
    kit::triggerBox(s, "OutTrigger", &g, {0.f, (outBottom + outTop) * 0.5f, (outFront + outBack) * 0.5f},
                    {2.f * hw + 0.2f, outTop - outBottom, outFront - outBack}, outTag);
}

}  // namespace

void buildGoals(Scene& s) {
    buildGoal(s, "Kale_Blue", -10.5f, 4.705307f, "blueGoalTrigger", "blueAutTrigger");
    buildGoal(s, "Kale_Red", 10.39f, -4.705307f, "redGoalTrigger", "redAutTrigger");
}

}  // namespace bp
