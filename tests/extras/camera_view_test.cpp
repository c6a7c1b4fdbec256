// What the match cameras show: the players and the ball projected through each camera's lens as a
// 16:9 window draws it, at kick-off and through open play; nobody behind netting that is drawn;
// and the lens and the nets never touch the match itself.
#include "engine/gfx/renderable.h"
#include "extras/camera_framing.h"
#include "extras/goal_fade.h"
#include "../match/main_script_fixture.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <iostream>

using namespace bp;

namespace {

const char* kPlayers[] = {"BluePlayer1", "BluePlayer2", "RedPlayer1", "RedPlayer2"};
const char* kCameras[] = {"InGameCamera", "Main Camera", "WideCamera"};  // as "currentCam_" counts them

struct Lens {
    float fieldOfView;
    glm::vec2 shift;
    float nearPlane;
};

// Where a world point lands in a 16:9 window: x and y from -1 to 1 across the frame, z > 0 ahead.
glm::vec3 onScreen(const Object& cam, const Lens& lens, glm::vec3 p) {
    glm::mat4 eye = glm::translate(glm::mat4(1.f), cam.position()) * glm::mat4_cast(cam.rotation());
    glm::mat4 view = glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(eye);
    glm::mat4 proj = glm::translate(glm::mat4(1.f), glm::vec3(lens.shift, 0.f)) *
                     glm::perspective(glm::radians(lens.fieldOfView), 16.f / 9.f, lens.nearPlane, 500.f);
    glm::vec4 c = proj * view * glm::vec4(p, 1.f);
    return {c.x / c.w, c.y / c.w, c.w};
}

bool inFrame(glm::vec3 s) { return s.z > 0.f && std::abs(s.x) <= 1.f && std::abs(s.y) <= 1.f; }

// The middle of every drawn part of a player, boots to head.
std::vector<glm::vec3> partsOf(const Object& o) {
    std::vector<glm::vec3> out;
    if (auto* mr = o.get<MeshRenderer>(); mr && mr->color.a >= 0.999f)
        out.push_back(glm::vec3(o.worldMatrix() * glm::vec4(mr->offset, 1.f)));
    for (const Object* c : o.children())
        for (glm::vec3 p : partsOf(*c)) out.push_back(p);
    return out;
}

// What must be in the picture for a player to be seen: his head and his shirt.
std::vector<glm::vec3> headAndShirt(const Object& player) {
    std::vector<glm::vec3> out;
    for (const char* n : {"Head_jnt", "Base_mesh"})
        if (const Object* o = player.findChild(n)) out.push_back(o->position());
    return out;
}

struct View {
    bool allIn = true;     // every player and the ball in the frame
    float laneShare = 0;   // the players' spread across the frame's width, 0 to 1
    float smallest = 9;    // the shortest player on screen, head to boots, in frame heights
};

View look(bp::testing::GameScene& g, const Object& cam, const Lens& lens) {
    View v;
    float lo = 1.f, hi = -1.f;
    for (const char* n : kPlayers) {
        float top = -1e9f, bottom = 1e9f;
        for (glm::vec3 p : partsOf(*g.find(n))) {
            glm::vec3 s = onScreen(cam, lens, p);
            lo = std::min(lo, std::clamp(s.x, -1.f, 1.f));
            hi = std::max(hi, std::clamp(s.x, -1.f, 1.f));
            top = std::max(top, s.y);
            bottom = std::min(bottom, s.y);
        }
        v.smallest = std::min(v.smallest, (top - bottom) * 0.5f);
        // At the camera's shoulder a player is seen by his head; anywhere else head and shirt.
        const std::vector<glm::vec3> seen = headAndShirt(*g.find(n));
        const bool shoulder = onScreen(cam, lens, g.find(n)->position()).z < 6.f;
        for (size_t i = 0; i < (shoulder ? 1 : seen.size()); ++i) v.allIn &= inFrame(onScreen(cam, lens, seen[i]));
    }
    v.allIn &= inFrame(onScreen(cam, lens, g.ball()->position()));
    v.laneShare = std::max(0.f, hi - lo) * 0.5f;
    return v;
}

Lens lensOf(const Object& cam) {
    const Camera& c = *cam.get<Camera>();
    return {c.fieldOfView, c.lensShift, c.nearPlane};
}

// Whether the line of sight to `p` passes through a piece of goal (a box: through any of its
// three middle sections, which for a sheet of net is the sheet itself).
bool behindPiece(const Object& piece, glm::vec3 eye, glm::vec3 p) {
    const auto& mr = *piece.get<MeshRenderer>();
    glm::mat4 m = glm::scale(glm::translate(piece.worldMatrix(), mr.offset), mr.size);
    glm::vec3 c(m[3]), axes[3] = {glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
    for (int across = 0; across < 3; ++across) {
        glm::vec3 n = glm::normalize(axes[across]);
        float de = glm::dot(eye - c, n), dp = glm::dot(p - c, n);
        if (de * dp >= 0.f) continue;  // both on the same side of this section
        glm::vec3 hit = eye + (p - eye) * (de / (de - dp));
        bool inside = true;
        for (int i = 0; i < 3; ++i)
            if (i != across) inside &= std::abs(glm::dot(hit - c, glm::normalize(axes[i]))) <= glm::length(axes[i]) * 0.5f;
        if (inside) return true;
    }
    return false;
}

// The drawn pieces of both goals: netting, posts and bar.
std::vector<Object*> goalPieces(bp::testing::GameScene& g) {
    std::vector<Object*> out;
    for (const char* goal : {"Kale_Blue", "Kale_Red"})
        for (Object* c : g.findAny(goal)->children())
            if (c->get<MeshRenderer>()) out.push_back(c);
    return out;
}

// Drawn faint enough to see a player through.
bool faint(const Object& piece) { return piece.get<MeshRenderer>()->color.a <= 0.3f; }

// A keeper whose head or shirt is seen through a piece of goal drawn more than faintly.
bool keeperHidden(bp::testing::GameScene& g, const Object& cam) {
    for (Object* net : goalPieces(g)) {
        if (faint(*net)) continue;
        for (const char* k : {"BluePlayer1", "RedPlayer1"})
            for (glm::vec3 p : headAndShirt(*g.find(k)))
                if (behindPiece(*net, cam.position(), p)) return true;
    }
    return false;
}

void watchThrough(bp::testing::GameScene& g, int camera) {
    g.store().setInt(keys::currentCam_, camera);
    g.m->CheckCam();
}

}  // namespace

// A seeded CPU match watched through each camera: at kick-off and through open play the players
// spread over most of the frame's width, everyone stays in the picture, the players are drawn
// bigger than the authored 50-degree lens would draw them from the same place, and no keeper
// plays behind a drawn piece of goal. The camera at the keeper's shoulder cannot do as well as
// the others (the keeper beside it and the far end are a whole view apart), but it shows far
// more of the play than its authored lens, which leaves its own keeper out of the picture.
TEST(CameraView, EveryCameraHoldsThePlayAtKickOffAndInPlay) {
    struct Case {
        float kickOffLane, lane;  // the players' spread across the width: at kick-off, median in play
        float inShare;            // of the looks in play with everyone in the picture
        float sizeGain;           // the smallest player's height over the authored lens's, median
    };
    const Case cases[] = {
        {0.3f, 0.5f, 0.85f, 0.85f},   // InGameCamera
        {0.5f, 0.65f, 0.97f, 1.8f},   // Main Camera
        {0.7f, 0.75f, 0.97f, 1.3f},   // WideCamera
    };
    for (int camera = 0; camera < 3; ++camera) {
        const Case& want = cases[camera];
        bp::testing::GameScene g({}, 1);
        ASSERT_TRUE(startMatchMode(*g.m, "cpu"));
        watchThrough(g, camera);
        Object& cam = *g.findAny(kCameras[camera]);
        ASSERT_TRUE(cam.activeInHierarchy());
        const Lens authored{50.f, {0.f, 0.f}, 0.3f};

        g.seconds(1.5);  // the ball has dropped; the camera has settled on the kick-off
        View kickOff = look(g, cam, lensOf(cam)), kickOffAuthored = look(g, cam, authored);
        EXPECT_TRUE(kickOff.allIn) << kCameras[camera];
        EXPECT_GE(kickOff.laneShare, want.kickOffLane) << kCameras[camera];

        int samples = 0, allIn = 0, allInAuthored = 0, hidden = 0;
        std::vector<float> lane, size, sizeAuthored;
        for (int i = 0; i < 160; ++i) {  // 40 s of play, four looks a second
            g.seconds(0.25);
            if (g.m->gameEndFlag) break;
            View v = look(g, cam, lensOf(cam)), a = look(g, cam, authored);
            ++samples;
            allIn += v.allIn;
            allInAuthored += a.allIn;
            hidden += keeperHidden(g, cam);
            lane.push_back(v.laneShare);
            size.push_back(v.smallest);
            sizeAuthored.push_back(a.smallest);
        }
        ASSERT_GT(samples, 60);
        auto median = [](std::vector<float> x) {
            std::nth_element(x.begin(), x.begin() + x.size() / 2, x.end());
            return x[x.size() / 2];
        };
        std::cout << kCameras[camera] << ": kick-off lane " << kickOff.laneShare << " (authored lens "
                  << kickOffAuthored.laneShare << "), smallest player " << kickOff.smallest << " (authored "
                  << kickOffAuthored.smallest << "); in play: all in " << allIn << "/" << samples << " (authored " << allInAuthored << "), median lane "
                  << median(lane) << ", median smallest player " << median(size) << " (authored "
                  << median(sizeAuthored) << "), keeper behind drawn net " << hidden << "\n";
        EXPECT_GE(allIn, want.inShare * samples) << kCameras[camera];
        EXPECT_GE(allIn, allInAuthored) << kCameras[camera];
        EXPECT_GE(median(lane), want.lane) << kCameras[camera];
        EXPECT_GE(median(size), want.sizeGain * median(sizeAuthored)) << kCameras[camera];
        EXPECT_EQ(hidden, 0) << kCameras[camera];
    }
}

// A keeper pushed back into his goal, seen from each camera: the netting between him and the
// camera was in the way as authored and thins out within a few frames; the rest stays as it was.
TEST(CameraView, NettingInFrontOfAKeeperInHisGoalThinsOut) {
    for (int camera = 0; camera < 3; ++camera) {
        bp::testing::GameScene g;
        watchThrough(g, camera);
        Object& cam = *g.findAny(kCameras[camera]);
        Object& keeper = *g.find("BluePlayer1");
        keeper.setPosition({0.f, keeper.position().y, -10.6f});  // well inside the mouth
        g.frames(1);
        bool inTheWay = false;
        for (Object* net : goalPieces(g))
            for (glm::vec3 p : headAndShirt(keeper)) inTheWay |= behindPiece(*net, cam.position(), p);
        g.seconds(0.5);
        keeper.setPosition({0.f, keeper.position().y, -10.6f});
        g.frames(1);
        EXPECT_FALSE(keeperHidden(g, cam)) << kCameras[camera];
        int faded = 0;
        for (Object* net : goalPieces(g)) faded += net->get<MeshRenderer>()->color.a < 0.3f;
        EXPECT_TRUE(inTheWay) << kCameras[camera];  // or the case shows nothing
        EXPECT_GE(faded, 1) << kCameras[camera];
        EXPECT_LE(faded, 2) << kCameras[camera];  // a keeper is behind a side and the roof at most
    }
}

// The lens and the nets are drawing only: the same seeded match with them switched off plays out
// exactly the same.
TEST(CameraView, FramingAndNetsLeaveTheMatchAlone) {
    auto play = [](bool drawingOn) {
        bp::testing::GameScene g({}, 7);
        if (!drawingOn) {
            for (const char* n : kCameras) g.findAny(n)->get<CameraFraming>()->setEnabled(false);
            for (const char* n : {"Kale_Blue", "Kale_Red"}) g.findAny(n)->get<GoalFade>()->setEnabled(false);
        }
        startMatchMode(*g.m, "cpu");
        std::vector<float> trace;
        for (int i = 0; i < 30; ++i) {
            g.seconds(1.0);
            if (i % 10 == 0) g.m->ChangeCam();  // whichever camera is on
            for (const char* n : kPlayers) {
                glm::vec3 p = g.find(n)->position();
                trace.insert(trace.end(), {p.y, p.z});
            }
            glm::vec3 b = g.ball()->position();
            trace.insert(trace.end(), {b.y, b.z, float(g.m->blueTeamScore), float(g.m->redTeamScore)});
        }
        return trace;
    };
    std::vector<float> on = play(true), off = play(false);
    ASSERT_EQ(on.size(), off.size());
    for (size_t i = 0; i < on.size(); ++i) ASSERT_EQ(on[i], off[i]) << "sample " << i;
}
