// What the adverts look like, read back from a window under a private X server: the
// cross-promotion panel over the menu, the question that offers a video for gold, and the ad
// player with its card, countdown, progress and, after three seconds, its skip control. Set
// BP_SHOTS_DIR to keep the pictures (the README's gallery takes them from docs/gallery).
#include "engine/core/engine.h"
#include "engine/store/settings_store.h"
#include "engine/window/screenshot.h"
#include "engine/window/virtual_display.h"
#include "engine/window/window_app.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "monetisation/ad_network.h"
#include "monetisation/in_game_ad_player.h"
#include "monetisation/tarvok_ads.h"
#include "scenes/scenes.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "tests/gl_test_support.h"

using namespace bp;
namespace fs = std::filesystem;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Mean colour of a square around a point given in virtual UI units (1280 x 720, y up).
    glm::vec3 mean(glm::vec2 ui, int half = 6) const {
        const int cx = int(ui.x + width * 0.5f), cy = int(height * 0.5f - ui.y);
        glm::vec3 sum(0.f);
        int n = 0;
        for (int y = cy - half; y <= cy + half; ++y)
            for (int x = cx - half; x <= cx + half; ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) continue;
                const unsigned char* p = &rgb[(size_t(y) * width + x) * 3];
                sum += glm::vec3(p[0], p[1], p[2]);
                ++n;
            }
        return n ? sum / float(n) : sum;
    }
};

Picture load(const fs::path& file) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &n, 3);
    if (data) {
        p.rgb.assign(data, data + size_t(p.width) * p.height * 3);
        stbi_image_free(data);
    }
    return p;
}

std::string rgbOf(glm::vec3 c) {
    return std::to_string(int(c.r)) + " " + std::to_string(int(c.g)) + " " + std::to_string(int(c.b));
}

class AdPictures : public ::testing::Test {
protected:
    void SetUp() override {
        BP_OPEN_DISPLAY_OR_SKIP(display, 1400, 900);
        dir = fs::temp_directory_path() / ("bp_ad_shots_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        adNetwork().uninstall();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    struct Step {
        std::function<void(Engine&)> act;
        std::string shot;
    };
    // The game scene of a later launch in a window, a person at the ads; at each listed frame
    // the step runs, and a step naming a picture writes it once that frame is drawn.
    std::map<std::string, Picture> run(const std::map<int, Step>& steps) {
        ScratchGame game;
        EXPECT_TRUE(game.ok()) << game.error();
        Engine& e = game.engine();
        SettingsStore& st = *e.store;
        st.setInt(keys::firstOpenforDailyRew, 1);
        st.setInt(keys::firstStartStatus, 1);
        st.setInt(keys::FirstLogin, 1);
        st.setInt(keys::currentGold_, 150);
        adNetwork().install(AdViewer::Watch, true);
        registerScenes(e);
        std::map<std::string, Picture> out;
        int frame = 0;
        const int last = steps.empty() ? 0 : steps.rbegin()->first;
        WindowOptions w;
        w.fixedFrameTime = 1.0 / 60.0;
        w.vsync = false;
        w.onReady = [&](Engine& en) {
            en.loadSceneNow(1);
            auto draw = en.render;
            en.render = [&, draw] {
                auto it = steps.find(frame);
                if (it != steps.end() && it->second.act) it->second.act(en);
                if (draw) draw();
                if (it != steps.end() && !it->second.shot.empty()) {
                    const fs::path file = dir / it->second.shot;
                    if (writeScreenshot(file)) out[it->second.shot] = load(file);
                    if (const char* keep = std::getenv("BP_SHOTS_DIR"))
                        fs::copy_file(file, fs::path(keep) / it->second.shot, fs::copy_options::overwrite_existing);
                }
                if (frame++ >= last) en.quit();
            };
        };
        EXPECT_EQ(runWindowed(e, w), 0);
        return out;
    }

    static MainScript& main(Engine& e) { return *e.scene().findAny("MainObj")->get<MainScript>(); }
    static tarvok_ads& promo(Engine& e) { return *e.scene().findAny("TarvokAds")->get<tarvok_ads>(); }

    std::unique_ptr<VirtualDisplay> display;
    fs::path dir;
};

const glm::vec3 kNight{41.f, 23.f, 79.f};  // the promoted game's card

bool near(glm::vec3 a, glm::vec3 b, float by = 30.f) {
    return std::abs(a.r - b.r) < by && std::abs(a.g - b.g) < by && std::abs(a.b - b.b) < by;
}

TEST_F(AdPictures, ThePromotionTheOfferAndTheAdPlayer) {
    auto pics = run({
        {90, {{}, "cross-promotion.png"}},
        {91, {[](Engine& e) { promo(e).reklamKapa(); }, {}}},
        {110, {[](Engine& e) { main(e).inGoldPanelOpen(); }, {}}},
        {130, {[](Engine& e) { main(e).areYouSureWatchVideoOpen(); }, {}}},
        {160, {{}, "ad-offer.png"}},
        {161, {[](Engine& e) { main(e).admVidShow(); }, {}}},
        {261, {{}, "ad-player.png"}},          // 1.7 s in
        {381, {{}, "ad-player-skip.png"}},     // 3.7 s in: skipping is offered
    });
    ASSERT_EQ(pics.size(), 4u);

    // The promotion: its card over the dimmed menu, the close control at its corner.
    const Picture& p = pics["cross-promotion.png"];
    EXPECT_TRUE(near(p.mean({0.f, -110.f}), kNight)) << rgbOf(p.mean({0.f, -110.f}));
    const glm::vec3 shadeP = p.mean({-600.f, -320.f});
    EXPECT_LT(shadeP.r + shadeP.g + shadeP.b, 3 * 70.f) << rgbOf(shadeP);
    const glm::vec3 closeP = p.mean({445.f - 30.f, 205.f}, 3);
    EXPECT_GT(closeP.b, closeP.r + 40.f) << rgbOf(closeP);  // the round blue button

    // The offer: its box and its two buttons over the gold panel.
    const Picture& o = pics["ad-offer.png"];
    const glm::vec3 watch = o.mean({-140.f - 100.f, -135.f}, 3);
    EXPECT_GT(watch.r, 200.f) << rgbOf(watch);
    EXPECT_GT(watch.r, watch.b + 80.f) << rgbOf(watch);

    // The ad player: black around the card, the card itself, the yellow AD badge, the bar a
    // quarter along, no skip control yet.
    const Picture& a = pics["ad-player.png"];
    const glm::vec3 around = a.mean({0.f, -275.f}, 4);
    EXPECT_LT(around.r + around.g + around.b, 3 * 20.f) << rgbOf(around);
    EXPECT_TRUE(near(a.mean({0.f, -110.f}), kNight)) << rgbOf(a.mean({0.f, -110.f}));
    const glm::vec3 badge = a.mean({-608.f, 318.f}, 3);
    EXPECT_GT(badge.r, 200.f) << rgbOf(badge);
    EXPECT_GT(badge.g, 150.f) << rgbOf(badge);
    EXPECT_LT(badge.b, 120.f) << rgbOf(badge);
    const glm::vec3 done = a.mean({-450.f, -300.f}, 3), toGo = a.mean({300.f, -300.f}, 3);
    EXPECT_GT(done.r, 200.f) << rgbOf(done);
    EXPECT_LT(toGo.r, 90.f) << rgbOf(toGo);
    const glm::vec3 noSkip = a.mean({590.f, -255.f}, 3);
    EXPECT_LT(noSkip.r, 60.f) << rgbOf(noSkip);
    const glm::vec3 skip = pics["ad-player-skip.png"].mean({590.f, -255.f}, 3);
    EXPECT_GT(skip.r, 200.f) << rgbOf(skip);  // the orange SKIP button
}

}  // namespace
