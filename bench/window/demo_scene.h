// A match-like world to measure and look at the renderer with: the pitch and its surround, two
// goals with nets, four jointed cube figures in the two default kits with blob shadows, the ball,
// four bobbing crowd stands, confetti (and rain if asked) and a match UI with markup labels,
// sprites, a faded goal banner and the two kick buttons bound to the keyboard.
#pragma once
#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/gfx/texture_library.h"
#include "engine/input/default_bindings.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/ui/widgets.h"

#include <cmath>
#include <string>

namespace bp::demo {

// Assembles a whole scene in one call and leaves it moving by itself. buildDemoScene goes through
// small helpers: figures, goals and stands are made with meshObject, labels with uiObject, and
// each helper creates an object, places it relative to its parent and fills in its components. The
// behaviours then take over, working from the engine clock or from an object reference set while
// building. The options are read during the build, so changing them later has no effect on a
// finished scene.
struct Options {
    bool rain = false;
    bool goalBanner = true;
};

// Keeps a blob under its figure, on the grass.
class FollowShadow : public BehaviourOf<FollowShadow> {
public:
    ObjectRef target;
    // Follows in x and z but pins y at 0.02, just above the pitch plane at 0, so the blob stays
    // down while its target hops or bounces. An empty target leaves it where it is.
    void lateUpdate() override {
        if (Object* t = target.get()) {
            glm::vec3 p = t->position();
            object()->setPosition({p.x, 0.02f, p.z});
        }
    }
};

class CrowdBob : public BehaviourOf<CrowdBob> {
public:
    // Speed is in radians per second and phase in radians. baseY has to match the object's own
    // resting height, because update overwrites y; left at 0, a stand placed at 1.5 would drop to
    // the ground.
    float baseY = 0, speed = 6.f, phase = 0;
    // Computes the height afresh from the clock instead of adding to it, so no error builds up. A
    // stand with baseY 1.5 swings between 1.42 and 1.58, about once every 1.05 s.
    void update() override {
        glm::vec3 p = object()->localPosition();
        p.y = baseY + 0.08f * std::sin(float(engine().clock().time()) * speed + phase);
        object()->setLocalPosition(p);
    }
};

// Winds the kicking leg up and lets it go, and hops now and then, so physics has work to do.
class Kicker : public BehaviourOf<Kicker> {
public:
    ObjectRef leg;
    float period = 1.6f, offset = 0;
    // Splits each period into two halves and moves the leg purely by shifting its joint's twist
    // range, without pushing the leg itself. With period 1.6 and offset 0.4, clock time 0.5 gives
    // t = 0.9, past the halfway mark of 0.8, so the leg is let go to -5..5; at time 0 it is wound
    // to 90..100.
    void fixedUpdate() override {
        double t = std::fmod(engine().clock().time() + offset, double(period));
        auto* j = leg ? leg->get<CharacterJoint>() : nullptr;
        if (j) {
            bool wound = t < period * 0.5;
            j->setLowTwistLimit({wound ? 90.f : -5.f});
            j->setHighTwistLimit({wound ? 100.f : 5.f});
        }
        auto* rb = object()->get<RigidBody>();
        // The time test keeps the push to the very start of a cycle, and the height test stops a
        // torso that is already up from being lifted further. An impulse of 14 on the torso's mass
        // of 3 alone would add about 4.7 units per second; the jointed parts take some of that.
        if (rb && t < Clock::kFixedStep && object()->position().y < 1.4f) rb->addForce({0, 14.f, 0}, ForceMode::Impulse);
    }
};

class CoinSpin : public BehaviourOf<CoinSpin> {
public:
    void update() override {
        // Gives 1 to 8 at twelve frames a second, one turn in about 0.67 s: time 0.5 gives 6 and
        // so gold7, time 0.7 gives 8, which wraps to gold1.
        int k = int(engine().clock().time() * 12.0) % 8 + 1;
        // Needs a Sprite on the same object, so add that before this behaviour gets to run.
        object()->get<Sprite>()->frame = "gold" + std::to_string(k);
    }
};

// The position is relative to the parent, if there is one. The size goes to the renderer, not to
// the object's scale, and no collider is made, so callers that want physics must size one to
// match.
inline Object& meshObject(Scene& s, const std::string& name, MeshKind kind, glm::vec3 at, glm::vec3 size,
                          const std::string& texture = {}, glm::vec4 color = glm::vec4(1.f), Object* parent = nullptr) {
    Object& o = s.create(name, parent);
    o.setLocalPosition(at);
    MeshRenderer& m = o.add<MeshRenderer>();
    m.mesh = kind;
    m.size = size;
    m.texture = texture;
    m.color = color;
    return o;
}

// Takes the spot on the ground and returns the torso, which carries the main body and the Kicker.
// Head and upper legs are jointed to the torso, and each lower leg to its upper leg.
inline Object& figure(Scene& s, const std::string& name, const std::string& tag, glm::vec3 at, const std::string& kit,
                      float kickOffset) {
    Object& torso = s.create(name);
    torso.setLocalPosition(at + glm::vec3(0, 0.9f, 0));
    torso.setTag(tag);
    auto& rb = torso.add<RigidBody>();
    rb.mass = 3.f;
    rb.angularDrag = 2.f;
    rb.freezeRotation = true;  // no balance control here: the torso stays upright, the legs kick
    torso.add<BoxCollider>().size = {0.6f, 0.8f, 0.4f};
    // The parent serves both as the place in the hierarchy and as the joint's other body, so it
    // must already have its RigidBody.
    auto add = [&](const std::string& part, Object& parent, glm::vec3 local, glm::vec3 size, const std::string& tex,
                   glm::vec4 colour, float low, float high) -> Object& {
        Object& o = meshObject(s, part, MeshKind::Box, local, size, tex, colour, &parent);
        o.setTag(tag);
        o.add<RigidBody>().mass = 0.4f;
        o.add<BoxCollider>().size = size;
        auto& j = o.add<CharacterJoint>();
        j.connectedBody = &parent;
        // The joint sits at the top of the part. For an upper leg that is -0.6 + 0.2 = -0.4 from
        // the torso's centre, exactly the bottom of its 0.8 high box.
        j.anchor = {0, size.y / 2, 0};
        j.lowTwistLimit = {low};
        j.highTwistLimit = {high};
        j.swing1Limit = {5.f};
        j.swing2Limit = {5.f};
        return o;
    };
    // The torso itself has no renderer; this child draws it, at the same size as the torso's
    // collider.
    Object& base = meshObject(s, "Base_mesh", MeshKind::Box, {0, 0, 0}, {0.6f, 0.8f, 0.4f}, kit, glm::vec4(1.f), &torso);
    base.setTag(tag);
    const glm::vec4 skin(0.96f, 0.8f, 0.66f, 1.f), shorts(0.1f, 0.1f, 0.14f, 1.f);
    add("Head_jnt", torso, {0, 0.65f, 0}, glm::vec3(0.42f), {}, skin, -2.f, 2.f);
    Object* kickLeg = nullptr;
    for (float side : {-1.f, 1.f}) {
        std::string which = side < 0 ? "Left" : "Right";
        Object& upper = add(name + "UpperLeg_" + which + "_jnt", torso, {0.15f * side, -0.6f, 0}, {0.16f, 0.4f, 0.16f},
                            {}, shorts, -20.f, 40.f);
        Object& lower = add(name + "LowerLeg_" + which + "_jnt", upper, {0, -0.4f, 0}, {0.14f, 0.4f, 0.14f}, {}, skin,
                            -5.f, 5.f);
        // Kicker replaces this leg's -20..40 twist range as soon as it runs; the other leg keeps
        // it.
        if (side > 0) kickLeg = &upper;
        (void)lower;
    }
    auto& k = torso.add<Kicker>();
    k.leg = kickLeg;
    k.offset = kickOffset;
    // Made without a parent, so the torso's movement reaches it only through FollowShadow.
    Object& shadow = meshObject(s, "playerShadow_" + name, MeshKind::Plane, {at.x, 0.02f, at.z}, {1.3f, 1.f, 1.3f},
                                "shadow");
    shadow.get<MeshRenderer>()->castShadow = false;
    shadow.add<FollowShadow>().target = &torso;
    return torso;
}

inline void goal(Scene& s, const std::string& name, float z) {
    Object& g = s.create(name);
    g.setLocalPosition({0, 0, z});
    float facing = z < 0 ? 0.f : 180.f;  // the mouth faces the centre spot
    g.setLocalEulerAngles({0, facing, 0});
    const glm::vec4 white(0.96f, 0.96f, 0.96f, 1.f);
    for (float x : {-1.8f, 1.8f}) meshObject(s, "Post", MeshKind::Cylinder, {x, 0.8f, 0}, {0.12f, 1.6f, 0.12f}, {}, white, &g);
    // The cylinder's length runs along y, hence the 90 degree roll below. 3.72 is the 3.6 between
    // post centres plus one post thickness, which makes the ends flush with the posts' outer
    // sides.
    Object& bar = meshObject(s, "Crossbar", MeshKind::Cylinder, {0, 1.6f, 0}, {0.12f, 3.72f, 0.12f}, {}, white, &g);
    bar.setLocalEulerAngles({0, 0, 90});
    bar.setTag("kaleDirekUst");
    Object& net = meshObject(s, "Net", MeshKind::GoalNet, {0, 0.8f, -0.6f}, {3.6f, 1.6f, 1.2f}, "net", white, &g);
    net.get<MeshRenderer>()->uvScale = {7.f, 3.f};
}

inline void stand(Scene& s, const std::string& name, glm::vec3 at, float yaw, float width, const std::string& crowd,
                  float phase) {
    Object& o = meshObject(s, name, MeshKind::Stand, at, {width, 3.f, 4.f}, crowd);
    o.setLocalEulerAngles({0, yaw, 0});
    // Repeats the crowd texture by width, 5.2 times for 26 and 3.6 times for 18, so spectators are
    // equally wide on long and short stands.
    o.get<MeshRenderer>()->uvScale = {width / 5.f, 1.f};
    auto& bob = o.add<CrowdBob>();
    bob.baseY = at.y;
    bob.phase = phase;
}

inline Object& uiObject(Scene& s, const std::string& name, glm::vec2 at, Object* parent) {
    Object& o = s.create(name, parent);
    o.setLocalPosition({at, 0});
    return o;
}

inline Label& label(Scene& s, const std::string& name, glm::vec2 at, const std::string& text, int size, Object* parent) {
    Label& l = uiObject(s, name, at, parent).add<Label>();
    l.text = text;
    l.fontSize = size;
    l.shadow = true;
    l.size = {400, 60};
    return l;
}

inline void buildDemoScene(Scene& s, const Options& opt = {}) {
    Object& cam = s.create("Main Camera");
    cam.setLocalPosition({14.4f, 12.7f, -13.12f});
    cam.setLocalEulerAngles({36.f, -52.f, 0.f});
    Camera& c = cam.add<Camera>();
    c.fieldOfView = 42.f;
    Object& sun = s.create("Sun");
    Light& l = sun.add<Light>();
    l.direction = {-0.45f, -1.f, 0.35f};
    l.shadowExtent = 18.f;

    // Slightly below the pitch, so the two planes do not compete for the same depth.
    meshObject(s, "Surround", MeshKind::Plane, {0, -0.01f, 0}, {70.f, 1.f, 80.f}, {}, glm::vec4(0.2f, 0.45f, 0.2f, 1.f));
    Object& pitch = meshObject(s, "Pitch", MeshKind::Plane, {0, 0, 0}, {14.f, 1.f, 22.6f}, "pitch");
    pitch.setTag("Ground");
    Object& ground = s.create("GroundCollider");
    // The box is 1 thick and centred at -0.5, which puts its top at 0, level with the drawn pitch.
    ground.setLocalPosition({0, -0.5f, 0});
    ground.add<BoxCollider>().size = {40.f, 1.f, 40.f};

    goal(s, "Kale_Blue", -10.5f);
    goal(s, "Kale_Red", 10.5f);
    // The kick offsets step by 0.4, a quarter of the 1.6 period, so the four figures kick in turn.
    figure(s, "BluePlayer1", "player1_1", {0, 0.36f - 0.36f, -7.36f}, kitTextureName(0), 0.0f);
    figure(s, "BluePlayer2", "player1_2", {0, 0, -3.f}, kitTextureName(0), 0.4f);
    figure(s, "RedPlayer1", "player2_1", {0, 0, 7.36f}, kRedDefaultKit, 0.8f);
    figure(s, "RedPlayer2", "player2_2", {0, 0, 3.f}, kRedDefaultKit, 1.2f);

    Object& ball = meshObject(s, "SoccerBall", MeshKind::Sphere, {0.23f, 5.85f, -2.f}, glm::vec3(0.5f), "ball");
    auto& brb = ball.add<RigidBody>();
    brb.mass = 0.45f;
    brb.continuous = true;
    auto& bc = ball.add<SphereCollider>();
    // Half the drawn size of 0.5, so the ball touches where it appears to.
    bc.radius = 0.25f;
    bc.material.bounciness = 0.6f;
    Object& ballShadow = meshObject(s, "ballShadow", MeshKind::Plane, {0.23f, 0.02f, -2.f}, glm::vec3(0.6f), "shadow");
    ballShadow.get<MeshRenderer>()->castShadow = false;
    ballShadow.add<FollowShadow>().target = &ball;

    stand(s, "StandBlueSide", {-10.5f, 1.5f, 0}, 90.f, 26.f, "crowdBlue", 0.f);
    stand(s, "StandRedSide", {10.5f, 1.5f, 0}, -90.f, 26.f, "crowdRed", 1.f);
    stand(s, "StandBlueEnd", {0, 1.5f, -15.f}, 0.f, 18.f, "crowd", 2.f);
    stand(s, "StandRedEnd", {0, 1.5f, 15.f}, 180.f, 18.f, "crowd", 3.f);

    Object& konfeti = s.create("konft");
    konfeti.setLocalPosition({0, 8.05f, 0});
    auto& pe = konfeti.add<ParticleEmitter>();
    pe.count = 300;
    pe.area = {1.f, 0.3f, 1.f};
    pe.velocity = {0, 5.f, 0};
    pe.spread = 5.f;
    pe.lifetime = 4.f;
    if (opt.rain) {
        Object& rain = s.create("Rain");
        rain.setLocalPosition({0, 12.f, 0});
        auto& r = rain.add<ParticleEmitter>();
        r.kind = ParticleKind::Rain;
        r.burst = false;
        r.count = 700;
        r.area = {12.f, 0.5f, 15.f};
        r.velocity = {0.f, -14.f, 0.f};
        r.spread = 0.5f;
        // At 14 units per second a drop falls about 15.4 in this time, enough to reach the ground
        // from 12.
        r.lifetime = 1.1f;
        r.particleSize = 0.05f;
    }

    // The match UI.
    Object& canvas = s.create("UI Root");
    // frame_bench picks out the UI by this root's name, so keep the name and hang UI objects
    // beneath it.
    canvas.add<Panel>();
    Sprite& board = uiObject(s, "ScoreBoard", {0, 315}, &canvas).add<Sprite>();
    board.frame = "panel";
    board.size = {420, 76};
    label(s, "scoreLabel", {0, 315}, "[5fa0ff]BLUE[-]  0 - 0  [ff6b6b]RED[-]", 34, &canvas);
    label(s, "playerinfo_Blue", {-470, 315}, "YOU", 30, &canvas).color = {0.55f, 0.75f, 1.f, 1.f};
    label(s, "playerinfo_Red", {470, 315}, "CPU", 30, &canvas).color = {1.f, 0.6f, 0.6f, 1.f};
    Object& coin = uiObject(s, "goldSprite", {585, 315}, &canvas);
    Sprite& cs = coin.add<Sprite>();
    cs.size = {56, 56};
    cs.frame = "gold8";
    coin.add<CoinSpin>();
    label(s, "goldLabel", {585, 270}, "[ffd54a]250[-]", 24, &canvas);

    Object& kicks = uiObject(s, "twoPlayers_oneButtonMode", {0, 0}, &canvas);
    kicks.add<Panel>().alpha = 0.9f;
    for (int side : {0, 1}) {
        Object& o = uiObject(s, side == 0 ? "blueKick" : "redKick", {side == 0 ? -540.f : 540.f, -240.f}, &kicks);
        Button& b = o.add<Button>();
        b.size = {190, 190};
        b.frame = "kickButton";
        b.pressedFrame = "kickButtonPressed";
        b.tint = side == 0 ? glm::vec4(0.55f, 0.75f, 1.f, 1.f) : glm::vec4(1.f, 0.6f, 0.6f, 1.f);
        applyKickBinding(b, defaultKickBinding(side, KickSlot::BothPlayers));
    }
    Object& pause = uiObject(s, "pauseButton", {590, 180}, &canvas);
    Button& pb = pause.add<Button>();
    pb.size = {72, 72};
    pb.frame = "roundButton";
    Sprite& icon = uiObject(s, "pauseIcon", {0, 0}, &pause).add<Sprite>();
    icon.frame = "pause";
    icon.size = {44, 44};

    if (opt.goalBanner) {
        Object& gp = uiObject(s, "GoalPanel", {0, 0}, &canvas);
        gp.add<Panel>().alpha = 0.85f;
        Object& gs = uiObject(s, "goalSprite", {0, 120}, &gp);
        Sprite& g = gs.add<Sprite>();
        g.frame = "blueGoal";
        g.size = {512, 160};
        // Stretches the 512 by 160 sprite to roughly 434 by 191.
        gs.setLocalScale({0.8481383f, 1.914153f / 1.6f, 1.f});
        label(s, "goalScorer", {0, 10}, "[ffffff]Blue scores![-] [ffd54a]+50[-]", 30, &gp);
    }
    // Comes last, once the shadow targets, kicking legs and bob heights are set.
    s.awake();
}

}  // namespace bp::demo
