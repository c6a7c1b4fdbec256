// The match cameras: targets and rates by kick-off side and ball height, sound sources that follow,
// and the shakes.
#include "extras/fps_display.h"
#include "../match/main_script_fixture.h"

#include <glm/gtc/quaternion.hpp>

using namespace bp;

namespace {

// Checks the camera component in a loaded game scene, first through the target it computes and
// then through the movement that frames produce. The controller's attack flags choose the side,
// the ball's height can raise the chase camera, and the camera object glides towards the result
// while the sound sources copy its position. Tests set those inputs directly, and clear the
// controller pointer when the camera must not glide.
FPSDisplay* cam(bp::testing::GameScene& g, const char* name) {
    Object* o = g.findAny(name);
    return o ? o->get<FPSDisplay>() : nullptr;
}


}  // namespace

TEST(MatchCamera, TargetsFollowTheKickOffSideAndTheBallsHeight) {
    bp::testing::GameScene g;
    FPSDisplay* chase = cam(g, "Main Camera");
    ASSERT_NE(chase, nullptr);
    ASSERT_EQ(chase->camId, "ChaseCam1");
    ASSERT_NE(chase->m, nullptr);
    Object* ball = g.findAny("SoccerBall");
    struct Case { bool blue, red; float ballY; glm::vec3 pos; float yaw; float rate; };
    for (const Case& c : {
             Case{true, false, 1.f, {14.4f, 12.7f, -13.12f}, -52.f, 1.5f},
             Case{false, true, 1.f, {14.4f, 12.7f, 13.12f}, -128.f, 1.5f},
             Case{false, false, 1.f, {14.4f, 12.7f, -13.12f}, -52.f, 5.5f},  // the menu settles faster
             Case{true, false, 7.f, {14.4f, 13.5f, -13.12f}, -52.f, 1.5f},   // exactly 7 lifts it
             Case{true, false, 6.99f, {14.4f, 12.7f, -13.12f}, -52.f, 1.5f},
         }) {
        chase->m->blueAttacking = c.blue;
        chase->m->redttacking = c.red;
        ball->setPosition({0.f, c.ballY, 0.f});
        FPSDisplay::Target t;
        ASSERT_TRUE(chase->target(t));
        EXPECT_NEAR(glm::length(t.position - c.pos), 0.f, 1e-4f) << c.ballY;
        EXPECT_FLOAT_EQ(t.rate, c.rate);
        // Yaw about y from +z, as the pitch-and-yaw pose turns the camera's forward axis.
        glm::quat expect = FPSDisplay::pitchYaw(36, c.yaw);
        // A quaternion and its negative describe the same rotation, so a dot product of -1 is as
        // good as 1.
        EXPECT_NEAR(std::abs(glm::dot(t.rotation, expect)), 1.f, 1e-5f);
    }
    FPSDisplay* follow = nullptr;
    g.scene().forEach([&](Object& o) {
        // The search goes by `camId`, because the object's name does not matter here.
        if (auto* f = o.get<FPSDisplay>(); f && f->camId == "inGameCam1") follow = f;
    }, false);
    ASSERT_NE(follow, nullptr);
    follow->m->blueAttacking = false;
    follow->m->redttacking = true;
    FPSDisplay::Target t;
    ASSERT_TRUE(follow->target(t));
    // On red's kick-off the target stands 2 units further along z than `red1`, while x and y are
    // fixed.
    EXPECT_NEAR(t.position.z, follow->red1->position().z + 2.f, 1e-4f);
    EXPECT_FLOAT_EQ(t.position.y, 4.587f);
    EXPECT_FLOAT_EQ(t.position.x, 3.5f);
}

TEST(MatchCamera, GlidesAtItsRateAndTheSoundSourcesFollowEvenWithoutAController) {
    bp::testing::GameScene g;
    FPSDisplay* chase = cam(g, "Main Camera");
    ASSERT_NE(chase, nullptr);
    Object& camObj = *chase->object();
    chase->m->blueAttacking = false;
    chase->m->redttacking = true;
    // The camera starts at blue's position while red attacks, so x and y already match and only z
    // has to travel.
    camObj.setPosition({14.4f, 12.7f, -13.12f});
    g.e().runFrame(1.0 / 60);
    // One frame moves each coordinate a fraction dt x rate of the way.
    float expectZ = -13.12f + (13.12f + 13.12f) * float(1.0 / 60 * 1.5);
    // The way to go is 26.24 and the fraction 1.5 / 60 = 0.025, so z moves by 0.656 to about
    // -12.46.
    EXPECT_NEAR(camObj.position().z, expectZ, 0.02f);
    ASSERT_NE(chase->soundSources_, nullptr);
    EXPECT_NEAR(glm::length(chase->soundSources_->position() - camObj.position()), 0.f, 1e-4f);

    chase->m = nullptr;  // no controller: the camera stays still, the sources still follow
    glm::vec3 still = camObj.position();
    // Moving the sources away first proves that the frames bring them back, not that they merely
    // stayed put.
    chase->soundSources_->setPosition({0, 0, 0});
    g.e().runFrames(5);
    EXPECT_NEAR(glm::length(camObj.position() - still), 0.f, 1e-5f);
    EXPECT_NEAR(glm::length(chase->soundSources_->position() - still), 0.f, 1e-4f);
}

TEST(MatchCamera, ShakesComeBackToWhereTheyStarted) {
    bp::testing::GameScene g;
    FPSDisplay* chase = cam(g, "Main Camera");
    ASSERT_NE(chase, nullptr);
    // Without a controller the camera does not glide, so any movement below comes from the shake
    // alone.
    chase->m = nullptr;
    Object& camObj = *chase->object();
    glm::vec3 rest = camObj.localPosition();
    chase->ShakeCamDirek();
    g.e().runFrames(3);
    // Three frames in, the camera must be off its rest position; otherwise the final check would
    // pass without any shake.
    EXPECT_GT(glm::length(camObj.localPosition() - rest), 1e-4f);
    g.e().runSeconds(0.3);
    EXPECT_NEAR(glm::length(camObj.localPosition() - rest), 0.f, 1e-4f);
}
