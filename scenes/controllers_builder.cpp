// The objects that carry the game's controllers, the cameras and light, the sound sources, the
// weather and the crowds in the stands.
#include "engine/audio/audio_source.h"
#include "extras/camera_framing.h"
#include "extras/crowd_control.h"
#include "extras/effect_controller.h"
#include "extras/effect_controller_ball.h"
#include "extras/fps_display.h"
#include "extras/goal_fade.h"
#include "extras/player_ai.h"
#include "frontend/customization.h"
#include "match/main_script.h"
#include "monetisation/ad_manager_rewarded_video.h"
#include "monetisation/ads_manager.h"
#include "online/api_class.h"
#include "scenes/game_scene.h"
#include "scenes/scene_kit.h"
#include "scenes/tuning.h"

namespace bp {

using namespace tuning;

namespace {

// The lens rests at 50 degrees in the menu (the line-up and online figures stand in front of it
// by that); in a match the framing opens and shifts it to hold the play. The nearest thing a
// match camera looks at is a keeper a few metres off, so the near plane can sit well out.
Object& camera(Scene& s, const char* name, const char* camId, glm::vec3 pos, float pitch, float yaw) {
    Object& o = kit::node(s, name, nullptr, pos);
    o.setEulerAngles({pitch, yaw, 0.f});
    auto& lens = o.add<Camera>();
    lens.fieldOfView = 50.f;
    lens.nearPlane = 0.3f;
    o.add<FPSDisplay>().camId = camId;
    o.add<CameraFraming>();  // after the camera motion: it frames from where the camera got to
    return o;
}

Object& weather(Scene& s, const char* name, ParticleKind kind, int perSecond, glm::vec4 color, float size) {
    Object& o = kit::node(s, name, nullptr, {0.f, 16.f, 0.f});
    auto& p = o.add<ParticleEmitter>();
    p.kind = kind;
    p.burst = false;
    p.count = perSecond;
    p.lifetime = kind == ParticleKind::Rain ? 1.4f : 6.f;
    p.area = {10.f, 0.5f, 18.f};
    p.velocity = kind == ParticleKind::Rain ? glm::vec3(0.f, -14.f, 0.f) : glm::vec3(0.3f, -2.2f, 0.f);
    p.spread = kind == ParticleKind::Rain ? 0.4f : 1.2f;
    p.color = color;
    p.particleSize = size;
    o.setActive(false);
    return o;
}

// Four stands: the crowd bobs them between the local positions it was authored with. The first
// row of both sides shares one parent turned a quarter about y (its local x runs along the
// pitch), so the blue block sits over blue's half and the red block over red's, behind the far
// side line; each second row has a parent of its own, a step further back and higher.
void crowds(Scene& s, crowdControl& cc) {
    const glm::vec4 white{1.f, 1.f, 1.f, 1.f};
    Object& rows = kit::node(s, "CrowdStands", nullptr, {-22.9f, 13.2f, -19.2f});
    rows.setEulerAngles({0.f, 90.f, 0.f});
    Object& c1 = kit::node(s, "CrowdBlue", &rows, {-7.6f, -12.32f, 14.9f});
    kit::mesh(c1, MeshKind::Stand, {10.f, 1.6f, 2.f}, white, {0.f, 0.f, 0.f}, "crowdBlue").uvScale = {4.f, 1.f};
    Object& c2 = kit::node(s, "CrowdRed", &rows, {-30.83f, -12.32f, 14.9f});
    kit::mesh(c2, MeshKind::Stand, {10.f, 1.6f, 2.f}, white, {0.f, 0.f, 0.f}, "crowdRed").uvScale = {4.f, 1.f};

    Object& backBlue = kit::node(s, "CrowdStandBlue2", nullptr, {-23.16f, 12.14f, -20.09f});
    backBlue.setEulerAngles({0.f, 90.f, 0.f});
    Object& c11 = kit::node(s, "CrowdBlue_1", &backBlue, {-8.490974f, -9.74f, 13.16f});
    kit::mesh(c11, MeshKind::Stand, {10.f, 1.6f, 2.f}, white, {0.f, 0.f, 0.f}, "crowd").uvScale = {4.f, 1.f};
    Object& backRed = kit::node(s, "CrowdStandRed2", nullptr, {-23.14f, 12.14f, 3.21f});
    backRed.setEulerAngles({0.f, 90.f, 0.f});
    Object& c21 = kit::node(s, "CrowdRed_1", &backRed, {-8.39214f, -9.739999f, 13.14205f});
    kit::mesh(c21, MeshKind::Stand, {10.f, 1.6f, 2.f}, white, {0.f, 0.f, 0.f}, "crowd").uvScale = {4.f, 1.f};

    cc.crowd1 = &c1;
    cc.crowd2 = &c2;
    cc.crowd1_1 = &c11;
    cc.crowd2_1 = &c21;
}

}  // namespace

void buildControllers(Scene& s) {
    Object& mainObj = kit::node(s, "MainObj");
    mainObj.add<MainScript>()._timeScale = kTimeScale;
    mainObj.add<Customization>();
    mainObj.add<AdManager_RewardedVideo>();

    Object& online = kit::node(s, "Online Root");
    online.add<ApiClass_>();

    Object& plugins = kit::node(s, "PluginDeposu");
    plugins.add<Player_AI>();
    auto& cc = plugins.add<crowdControl>();
    plugins.add<adsManager>();
    crowds(s, cc);

    // The chase camera is the one every launch starts with (stored camera 1 = cam2_), so the
    // camera the game shakes by name is the one on screen.
    camera(s, "InGameCamera", "inGameCam1", {2.84f, 4.587f, -9.36f}, 22.f, -18.f);
    camera(s, "Main Camera", "ChaseCam1", {14.4f, 12.7f, -13.12f}, 36.f, -52.f);
    camera(s, "WideCamera", "", {16.f, 6.5f, 0.f}, 18.f, -90.f);
    for (const char* goal : {"Kale_Blue", "Kale_Red"})
        if (Object* g = s.findAny(goal)) g->add<GoalFade>();

    Object& light = kit::node(s, "Directional Light");
    auto& l = light.add<Light>();
    l.direction = {-0.35f, -1.f, 0.25f};
    l.shadowExtent = 20.f;

    Object& sources = kit::node(s, "soundSources_");
    Object& fx = kit::node(s, "effectSource", &sources, glm::vec3(0.f), "effectSource");
    fx.add<AudioSource>();
    fx.add<effectController>();
    Object& fxBall = kit::node(s, "effectSourceBall", &sources, glm::vec3(0.f), "effectSourceBall");
    fxBall.add<AudioSource>();
    fxBall.add<effectControllerBall>();
    Object& music = kit::node(s, "musicSource", &sources);
    auto& ms = music.add<AudioSource>();
    ms.clip = "music_loop";
    ms.loop = true;
    ms.playOnAwake = true;
    ms.volume = 0.6f;

    weather(s, "Rain", ParticleKind::Rain, 900, {0.75f, 0.8f, 0.95f, 0.6f}, 0.05f);
    weather(s, "Snow", ParticleKind::Snow, 260, {1.f, 1.f, 1.f, 0.95f}, 0.09f);
}

}  // namespace bp
