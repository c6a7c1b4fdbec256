// The four jointed, cube-bodied players: a torso root with a head and two two-part legs, the
// kicking lower leg on a twist-limited knee (right for blue, left for red), and the outfit pieces
// the players wear over the kit: hair, sleeves with a collar, and boots.
#include "engine/gfx/texture_library.h"
#include "match/check_on_gorund.h"
#include "match/player_controller2.h"
#include "scenes/game_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/tuning.h"

#include <functional>
#include <string>
#include <utility>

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

// Where the outfit pieces sit, in the frame of the part that carries them: a cap over the top of
// the head, a thin piece of hair behind it, sleeves across the top of the torso (narrower front to
// back than the torso, so the kit still shows in front) and a collar round the neck. The boots
// are the shoes.
constexpr glm::vec3 kHairCapAt{0.f, kHeadSize.y - 0.06f, 0.f};
constexpr glm::vec3 kHairCapSize{kHeadSize.x + 0.04f, 0.16f, kHeadSize.z + 0.04f};
constexpr glm::vec3 kBackHairAt{0.f, 0.36f, kHeadSize.z * 0.5f + 0.04f};  // z towards the back
constexpr glm::vec3 kBackHairSize{kHeadSize.x + 0.02f, 0.40f, 0.06f};
constexpr glm::vec3 kSleevesAt{0.f, kTorsoBottom + kTorsoSize.y - 0.17f, 0.f};
constexpr glm::vec3 kSleevesSize{kTorsoSize.x + 0.26f, 0.30f, kTorsoSize.z - 0.08f};
constexpr glm::vec3 kCollarAt{0.f, kTorsoBottom + kTorsoSize.y, 0.f};
constexpr glm::vec3 kCollarSize{0.46f, 0.07f, kTorsoSize.z + 0.04f};
const glm::vec4 kSkin{0.98f, 0.8f, 0.62f, 1.f};
const glm::vec4 kShorts{0.1f, 0.1f, 0.12f, 1.f};

glm::vec4 shinColor(bool blue) { return blue ? glm::vec4(0.15f, 0.35f, 0.95f, 1.f) : glm::vec4(0.92f, 0.15f, 0.15f, 1.f); }

// A small textured mesh drawn over a part; the outfits change its texture.
Object& outfitPiece(Scene& s, const std::string& name, Object& parent, glm::vec3 at, glm::vec3 size,
                    const std::string& texture, const std::string& tag) {
    Object& o = kit::node(s, name, &parent, at, tag);
    auto& m = kit::mesh(o, MeshKind::Box, size, {1.f, 1.f, 1.f, 1.f}, {0.f, 0.f, 0.f}, texture);
    m.castShadow = false;
    return o;
}

// The hair, sleeves and collar of a figure facing `fwd` along z; `name` gives the piece's name
// (and, for the match players, its tag) from the item.
void headAndTorsoPieces(Scene& s, Object& head, Object& torso, float fwd,
                        const std::function<std::pair<std::string, std::string>(const char*)>& name) {
    auto [hair, hairTag] = name("Hair");
    outfitPiece(s, hair, head, kHairCapAt, kHairCapSize, outfitName(OutfitItem::Hair, 0), hairTag);
    auto [back, backTag] = name("HairOutline");
    outfitPiece(s, back, head, {0.f, kBackHairAt.y, -fwd * kBackHairAt.z}, kBackHairSize,
                outfitName(OutfitItem::HairOutline, 0), backTag);
    auto [shirt, shirtTag] = name("Shirt");
    outfitPiece(s, shirt, torso, kSleevesAt, kSleevesSize, outfitName(OutfitItem::Shirt, 0), shirtTag);
    auto [collar, collarTag] = name("ShirtOutline");
    outfitPiece(s, collar, torso, kCollarAt, kCollarSize, outfitName(OutfitItem::ShirtOutline, 0), collarTag);
}

glm::vec3 bootSize(bool kicking) { return {kBootWidth, kBootHeight, kicking ? kKickingBootDepth : kStandingBootDepth}; }
glm::vec3 bootCenter(bool kicking, float fwd) {
    return {0.f, -kShinSize.y - kBootHeight * 0.5f, kicking ? fwd * kKickingBootDepth * 0.5f : 0.f};
}

void groundCheck(Object& o, bool leg, const char* legName) {
    auto& g = o.add<CheckOnGorund>();
    g.isThisLeg = leg;
    g.thisLegName = legName;
}

void buildPlayer(Scene& s, const PlayerSpec& p) {
    const std::string n = p.name;
    const glm::vec4 kitColor = shinColor(p.blue), skin = kSkin, shorts = kShorts;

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

    // Outfit pieces, named and tagged "<side><number><Item>" as the outfits look them up ("blue1Hair").
    const std::string outfit = std::string(p.blue ? "blue" : "red") + (p.keeper ? "1" : "2");
    headAndTorsoPieces(s, head, root, p.blue ? 1.f : -1.f, [&](const char* item) {
        return std::pair{outfit + item, outfit + item};
    });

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
        boot.size = bootSize(kicking);
        boot.center = bootCenter(kicking, fwd);
        boot.material = kit::material(kPartFriction, kPartBounce, kPartBounceCombine);
        // The boot is drawn by its outfit piece ("blue1Shoes1" on the left foot, "...Shoes2" on the right).
        const std::string shoe = outfit + "Shoes" + std::to_string(i + 1);
        outfitPiece(s, shoe, lower, boot.center, boot.size, outfitName(OutfitItem::Shoes, 0), shoe);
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

// A figure that looks like a match player but has no physics, for the line-up: `name` carries
// the "Base_mesh" that wears the kit, and the outfit pieces are named "outfitHair",
// "outfitHairOutline", "outfitShirt", "outfitShirtOutline", "outfitShoes1" and "outfitShoes2".
// It faces +z from its parent's origin, feet on the ground.
Object& buildKitFigure(Scene& s, const std::string& name, Object* parent, bool blue, const std::string& kit) {
    Object& root = kit::node(s, name, parent, {0.f, kShinSize.y + kBootHeight - kKneeY, 0.f});
    auto look = [&](Object& o, glm::vec3 size, glm::vec4 color, glm::vec3 offset) {
        kit::mesh(o, MeshKind::Box, size, color, offset).castShadow = false;
    };
    Object& base = kit::node(s, "Base_mesh", &root, {0.f, kTorsoBottom + kTorsoSize.y * 0.5f, 0.f});
    kit::mesh(base, MeshKind::Box, kTorsoSize, {1.f, 1.f, 1.f, 1.f}, {0.f, 0.f, 0.f}, kit).castShadow = false;
    Object& head = kit::node(s, "Head", &root, {0.f, kNeckY, 0.f});
    look(head, kHeadSize, kSkin, {0.f, kHeadSize.y * 0.5f, 0.f});
    headAndTorsoPieces(s, head, root, 1.f, [](const char* item) {
        return std::pair{std::string("outfit") + item, std::string()};
    });
    for (int i = 0; i < 2; ++i) {
        const float x = (i == 0 ? -1.f : 1.f) * kLegX;
        Object& upper = kit::node(s, std::string("UpperLeg") + (i ? "Right" : "Left"), &root, {x, kHipY, 0.f});
        look(upper, kUpperLegSize, kShorts, {0.f, -kUpperLegSize.y * 0.5f, 0.f});
        Object& lower = kit::node(s, std::string("LowerLeg") + (i ? "Right" : "Left"), &root, {x, kKneeY, 0.f});
        look(lower, kShinSize, shinColor(blue), {0.f, -kShinSize.y * 0.5f, 0.f});
        outfitPiece(s, "outfitShoes" + std::to_string(i + 1), lower, bootCenter(false, 1.f), bootSize(false),
                    outfitName(OutfitItem::Shoes, 0), {});
    }
    return root;
}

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
