// The four jointed, cube-bodied players: a torso root with a head and two two-part legs, the
// kicking lower leg on a twist-limited knee (right for blue, left for red).
#include "engine/gfx/texture_library.h"
#include "match/check_on_gorund.h"
#include "match/player_controller2.h"
#include "scenes/game_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/tuning.h"

namespace bp {

using namespace tuning;

namespace {

struct PlayerSpec {
    const char* name;
    const char* tag;
    bool blue;
    bool keeper;
    float z;
};

// A body part: its own body, or (ownBody false) a collider of the body above it.
Object& part(Scene& s, const std::string& name, Object& parent, const std::string& tag, glm::vec3 at, glm::vec3 size,
             float centerY, float mass, glm::vec4 color, bool ownBody = true) {
    Object& o = kit::node(s, name, &parent, at, tag);
    if (ownBody) {
        auto& rb = o.add<RigidBody>();
        rb.mass = mass;
        rb.angularDrag = kPartAngularDrag;
        rb.canSleep = false;
        rb.maxAngularVelocity = 70.f;
    }
    auto& c = o.add<BoxCollider>();
    c.size = size;
    c.center = {0.f, centerY, 0.f};
    c.material = kit::material(kPartFriction, kPartBounce, kPartBounceCombine);
    kit::mesh(o, MeshKind::Box, size, color, {0.f, centerY, 0.f});
    return o;
}

CharacterJoint& joint(Object& o, Object& to, glm::vec3 axis, float low, float high, float swing,
                      glm::vec3 anchor = glm::vec3(0.f)) {
    auto& j = o.add<CharacterJoint>();
    j.connectedBody = &to;
    j.anchor = anchor;
    j.axis = axis;
    j.swingAxis = {0.f, 1.f, 0.f};
    j.lowTwistLimit.limit = low;
    j.highTwistLimit.limit = high;
    j.swing1Limit.limit = swing;
    j.swing2Limit.limit = swing;
    return j;
}

void groundCheck(Object& o, bool leg, const char* legName) {
    auto& g = o.add<CheckOnGorund>();
    g.isThisLeg = leg;
    g.thisLegName = legName;
}

void buildPlayer(Scene& s, const PlayerSpec& p) {
    const std::string n = p.name;
    const glm::vec4 kitColor = p.blue ? glm::vec4(0.15f, 0.35f, 0.95f, 1.f) : glm::vec4(0.92f, 0.15f, 0.15f, 1.f);
    const glm::vec4 skin{0.98f, 0.8f, 0.62f, 1.f}, shorts{0.1f, 0.1f, 0.12f, 1.f};

    Object& root = kit::node(s, n, nullptr, {0.f, 0.36f, p.z}, p.tag);
    auto& rb = root.add<RigidBody>();
    // Parts that ride on the torso add their mass to it.
    rb.mass = kStiffPartsOnRoot ? kTorsoMass + kHeadMass + 2.f * kUpperLegMass + kLowerLegMass : kTorsoMass;
    rb.drag = kRootDrag;
    rb.angularDrag = kRootAngularDrag;
    rb.canSleep = false;
    rb.maxAngularVelocity = 70.f;
    rb.hasCenterOfMass = true;
    rb.centerOfMass = kCenterOffMass;
    // Played in the y-z plane: the root stays at x 0 and turns about x only, so a sideways knock
    // never leaves him lying where the self-righting (about x only) cannot stand him up.
    rb.linearFactor = kPlayerLinearFactor;
    rb.angularFactor = kPlayerAngularFactor;
    auto& torso = root.add<BoxCollider>();
    torso.size = kTorsoSize;
    torso.center = {0.f, kTorsoBottom + kTorsoSize.y * 0.5f, 0.f};
    torso.material = kit::material(kPartFriction, kPartBounce, kPartBounceCombine);

    // The torso is drawn by the kit-wearing mesh; the kit texture goes on it.
    Object& baseMesh = kit::node(s, "Base_mesh", &root, {0.f, kTorsoBottom + kTorsoSize.y * 0.5f, 0.f});
    kit::mesh(baseMesh, MeshKind::Box, kTorsoSize, {1.f, 1.f, 1.f, 1.f}, {0.f, 0.f, 0.f},
              p.blue ? kitTextureName(0) : std::string(kRedDefaultKit));

    const bool own = !kStiffPartsOnRoot;
    Object& head = part(s, "Head_jnt", root, p.tag, {0.f, kNeckY, 0.f}, kHeadSize, kHeadSize.y * 0.5f, kHeadMass, skin, own);
    if (own) joint(head, root, {1.f, 0.f, 0.f}, -kStiffTwist, kStiffTwist, kStiffSwing);
    head.get<BoxCollider>()->material = kit::material(kPartFriction, kHeadBounce);

    Object* legs[4] = {};
    const char* sides[2] = {"Left", "Right"};
    for (int i = 0; i < 2; ++i) {
        // Sides as the figure sees them: red faces -z, so his left leg is at +x. Both kicking legs
        // then stand on the +x side, in line with the ball's kick-off spot (x 0.23).
        const float x = (i == 0 ? -1.f : 1.f) * (p.blue ? 1.f : -1.f) * kLegX;
        Object& upper = part(s, n + "UpperLeg_" + sides[i] + "_jnt", root, p.tag, {x, kHipY, 0.f}, kUpperLegSize,
                             -kUpperLegSize.y * 0.5f, kUpperLegMass, shorts, own);
        if (own) joint(upper, root, {1.f, 0.f, 0.f}, -kStiffTwist, kStiffTwist, kStiffSwing);
        const bool kicking = p.blue ? i == 1 : i == 0;
        const float fwd = p.blue ? 1.f : -1.f;
        Object& lower = part(s, n + "LowerLeg_" + sides[i] + "_jnt", root, p.tag, {x, kKneeY, 0.f}, kShinSize,
                             -kShinSize.y * 0.5f, kLowerLegMass, kitColor, own || kicking);
        auto& boot = lower.add<BoxCollider>();
        const float depth = kicking ? kKickingBootDepth : kStandingBootDepth;
        boot.size = {kBootWidth, kBootHeight, depth};
        boot.center = {0.f, -kShinSize.y - kBootHeight * 0.5f, kicking ? fwd * depth * 0.5f : 0.f};
        boot.material = kit::material(kPartFriction, kPartBounce, kPartBounceCombine);
        kit::mesh(lower, MeshKind::Box, boot.size, {0.12f, 0.12f, 0.14f, 1.f}, boot.center);
        if (kicking) {
            // Positive twist swings the boot forward: towards +z for blue, -z for red.
            joint(lower, own ? upper : root, {-fwd, 0.f, 0.f}, kKickLegRestLow, kKickLegRestHigh, kKickLegSwing);
        } else if (own) {
            joint(lower, upper, {1.f, 0.f, 0.f}, -kStiffTwist, kStiffTwist, kStiffSwing);
        }
        legs[i * 2] = &upper;
        legs[i * 2 + 1] = &lower;
    }

    Object& shadow = kit::node(s, "playerShadow_", &root, {0.f, -0.35f, 0.f});
    auto& sm = kit::mesh(shadow, MeshKind::Plane, {1.1f, 1.f, 0.8f}, {0.f, 0.f, 0.f, 0.45f}, {0.f, 0.f, 0.f}, "shadow");
    sm.castShadow = false;
    kit::node(s, "shadowReference", &root, {0.f, -0.35f, 0.f});

    auto& pc = root.add<PlayerController2>();
    pc.physicsParts_ = {&root, &head, legs[0], legs[1], legs[2], legs[3]};
    pc.partsMassValue.assign(pc.physicsParts_.size(), 0.f);
    pc.shooterLeg = p.blue ? legs[3] : legs[1];
    pc.ziplama_factor = p.keeper ? kKeeperJump : kStrikerJump;
    pc.ziplama_factorGK_ = kKeeperJumpFromGoal;
    pc.balanceUpLimits = kBalanceUpLimits;
    pc.balanceDownLimits = kBalanceDownLimits;
    pc.tekmeYemeFactor = kTekmeYemeFactor;
    pc.transformPower = kTransformPower;
    pc.spammingBalanceForce = kSpammingBalanceForce;
    pc.kafaHeadShotTorq = kKafaHeadShotTorq;
    pc.shadowProjectorFollowVector = kShadowFollow;
    pc.centerOffMass_ = kCenterOffMass;

    groundCheck(root, false, "");
    groundCheck(head, false, "");
    groundCheck(*legs[0], false, "Left");
    groundCheck(*legs[1], true, "Left");
    groundCheck(*legs[2], false, "Right");
    groundCheck(*legs[3], true, "Right");
}

}  // namespace

void buildPlayers(Scene& s) {
    const PlayerSpec players[] = {
        {"BluePlayer1", "player1_1", true, true, -7.36f},
        {"BluePlayer2", "player1_2", true, false, -3.f},
        {"RedPlayer1", "player2_1", false, true, 7.36f},
        {"RedPlayer2", "player2_2", false, false, 3.f},
    };
    for (const auto& p : players) buildPlayer(s, p);
}

}  // namespace bp
