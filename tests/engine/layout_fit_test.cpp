// The UI laid out on windows of any shape, headless: anchors keep their distance to the screen's
// corners and edges, full-screen widgets span the visible area, a button's alpha reaches what it
// carries, and the 3D view keeps the pitch's width on a tall window.
#include "engine/core/engine.h"
#include "engine/gfx/screen_fit.h"
#include "engine/ui/widgets.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace bp;

namespace {

glm::vec2 centreOf(const glm::mat4& m) { return glm::vec2(m * glm::vec4(0.f, 0.f, 0.f, 1.f)); }

struct Placed {
    glm::vec2 centre{0.f};
    glm::vec2 size{0.f};
    float alpha = -1.f;  // of the object's first widget; -1: not visited
};

std::map<std::string, Placed> layOut(Scene& scene, const ScreenFit& fit) {
    std::map<std::string, Placed> out;
    walkUi(scene, fit, [&](Object& o, const UiNode& n) {
        Placed p;
        p.centre = centreOf(n.matrix);
        if (auto* w = o.get<Widget>()) {
            p.size = n.sizeOf(*w);
            p.alpha = n.drawnAlpha(*w);
        }
        out[o.name()] = p;
    });
    return out;
}

class LayoutTest : public ::testing::Test {
protected:
    Object& widgetAt(const std::string& name, Object* parent, glm::vec2 at, Anchor anchor, glm::vec2 size) {
        Object& o = e.scene().create(name, parent);
        o.setLocalPosition({at, 0.f});
        Sprite& s = o.add<Sprite>();
        s.anchor = anchor;
        s.size = size;
        return o;
    }
    Engine e;
};

TEST(ScreenFit, VisibleAreaGrowsOneWayAndAnchorsMoveWithIt) {
    struct Case {
        int w, h;
        glm::vec2 visible;
    };
    for (const Case& c : {Case{1280, 720, {1280, 720}}, Case{1920, 1080, {1280, 720}}, Case{800, 800, {1280, 1280}},
                          Case{2560, 1080, {2560.f * 720 / 1080, 720}}, Case{720, 1280, {1280, 1280.f * 1280 / 720}}}) {
        ScreenFit f = ScreenFit::of(c.w, c.h);
        EXPECT_NEAR(f.visible().x, c.visible.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(f.visible().y, c.visible.y, 0.01f) << c.w << "x" << c.h;
        const glm::vec2 m = (c.visible - glm::vec2(1280, 720)) * 0.5f;
        EXPECT_NEAR(f.anchorShift(Anchor::TopLeft).x, -m.x, 0.01f);
        EXPECT_NEAR(f.anchorShift(Anchor::TopLeft).y, m.y, 0.01f);
        EXPECT_NEAR(f.anchorShift(Anchor::BottomRight).x, m.x, 0.01f);
        EXPECT_NEAR(f.anchorShift(Anchor::BottomRight).y, -m.y, 0.01f);
        EXPECT_EQ(f.anchorShift(Anchor::Top).x, 0.f);
        EXPECT_EQ(f.anchorShift(Anchor::Left).y, 0.f);
        EXPECT_EQ(f.anchorShift(Anchor::Center), glm::vec2(0.f));
        // A point at the window's corner is the visible area's corner.
        glm::vec2 corner = f.toUi(0.f, 0.f);
        EXPECT_NEAR(corner.x, -c.visible.x / 2, 0.01f);
        EXPECT_NEAR(corner.y, c.visible.y / 2, 0.01f);
    }
}

TEST(ScreenFit, TallWindowsKeepTheAuthoredWidthOfViewAndWideOnesItsHeight) {
    const float fov = 50.f, authored = 1280.f / 720.f;
    auto halfWidth = [](float vfov, float aspect) { return std::tan(vfov * 0.5f * 3.14159265f / 180.f) * aspect; };
    // Wide or exactly 16:9: the vertical view is the authored one.
    for (float aspect : {authored, 2560.f / 1080.f, 32.f / 9.f}) EXPECT_FLOAT_EQ(fittedFieldOfView(fov, aspect), fov);
    // Narrower: the horizontal view stays what it was at 16:9, so nothing is cut at the sides.
    for (float aspect : {1.f, 4.f / 3.f, 9.f / 16.f}) {
        float v = fittedFieldOfView(fov, aspect);
        EXPECT_GT(v, fov);
        EXPECT_NEAR(halfWidth(v, aspect), halfWidth(fov, authored), 1e-4f) << aspect;
    }
    // Degenerate sizes never give a view past straight sideways.
    EXPECT_LE(fittedFieldOfView(fov, 0.01f), 170.f);
    EXPECT_FLOAT_EQ(fittedFieldOfView(fov, 0.f), fov);
}

TEST_F(LayoutTest, AnchoredWidgetsKeepTheirDistanceToTheirCornerOfTheVisibleArea) {
    Object& root = e.scene().create("UI Root");
    root.add<Panel>();
    Object& hud = e.scene().create("hud", &root);
    hud.add<Panel>();
    Object& group = e.scene().create("group", &hud);  // a plain node passes the screen through
    widgetAt("pause", &group, {-590, 310}, Anchor::TopLeft, {80, 80});
    widgetAt("camera", &hud, {590, 310}, Anchor::TopRight, {80, 80});
    widgetAt("kickL", &hud, {-500, -230}, Anchor::BottomLeft, {190, 190});
    widgetAt("kickR", &hud, {500, -230}, Anchor::BottomRight, {190, 190});
    widgetAt("score", &hud, {-80, 310}, Anchor::Top, {300, 60});
    widgetAt("middle", &hud, {40, 20}, Anchor::Center, {100, 100});
    // A dialog smaller than the screen is a box of its own: what is anchored in it stays put.
    Object& dialog = widgetAt("dialog", &hud, {0, 0}, Anchor::Center, {600, 400});
    widgetAt("close", &dialog, {260, 160}, Anchor::TopRight, {60, 60});
    // A full-screen backdrop spans the visible area; a full-width bar spans it across only.
    widgetAt("backdrop", &hud, {0, 0}, Anchor::Center, {1280, 720});
    widgetAt("bar", &hud, {0, 330}, Anchor::Top, {1280, 60});
    e.scene().awake();

    for (glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(800, 800), glm::ivec2(2560, 1080)}) {
        const ScreenFit fit = ScreenFit::of(window.x, window.y);
        const glm::vec2 half = fit.visible() * 0.5f;
        auto at = layOut(e.scene(), fit);
        SCOPED_TRACE(testing::Message() << window.x << "x" << window.y);
        // Authored 50 and 50 from the top-left corner (pause) and the top-right (camera).
        EXPECT_NEAR(at["pause"].centre.x, -half.x + 50, 0.01f);
        EXPECT_NEAR(at["pause"].centre.y, half.y - 50, 0.01f);
        EXPECT_NEAR(at["camera"].centre.x, half.x - 50, 0.01f);
        EXPECT_NEAR(at["camera"].centre.y, half.y - 50, 0.01f);
        EXPECT_NEAR(at["kickL"].centre.x, -half.x + 140, 0.01f);
        EXPECT_NEAR(at["kickL"].centre.y, -half.y + 130, 0.01f);
        EXPECT_NEAR(at["kickR"].centre.x, half.x - 140, 0.01f);
        EXPECT_NEAR(at["kickR"].centre.y, -half.y + 130, 0.01f);
        EXPECT_NEAR(at["score"].centre.x, -80, 0.01f);
        EXPECT_NEAR(at["score"].centre.y, half.y - 50, 0.01f);
        EXPECT_NEAR(at["middle"].centre.x, 40, 0.01f);
        EXPECT_NEAR(at["middle"].centre.y, 20, 0.01f);
        EXPECT_NEAR(at["close"].centre.x, 260, 0.01f);
        EXPECT_NEAR(at["close"].centre.y, 160, 0.01f);
        EXPECT_NEAR(at["backdrop"].size.x, fit.visible().x, 0.01f);
        EXPECT_NEAR(at["backdrop"].size.y, fit.visible().y, 0.01f);
        EXPECT_NEAR(at["bar"].size.x, fit.visible().x, 0.01f);
        EXPECT_NEAR(at["bar"].size.y, 60, 0.01f);
        EXPECT_NEAR(at["bar"].centre.y, half.y - 30, 0.01f);
        EXPECT_NEAR(at["bar"].centre.x, 0, 0.01f);
        EXPECT_NEAR(centreOf(uiMatrix(e.scene(), *e.scene().find("pause"), fit)).x, at["pause"].centre.x, 0.01f);
    }
}

TEST_F(LayoutTest, AButtonsAlphaReachesItsIconCaptionAndFace) {
    Object& panel = e.scene().create("panel");
    panel.add<Panel>().alpha = 0.5f;
    Object& b = e.scene().create("pauseButton", &panel);
    Button& button = b.add<Button>();
    Sprite& face = b.add<Sprite>();  // a look on the button's own object
    (void)face;
    widgetAt("pauseButtonIcon", &b, {0, 0}, Anchor::Center, {44, 44});
    Object& caption = e.scene().create("caption", &b);
    caption.add<Label>().alpha = 0.5f;
    e.scene().awake();

    struct Case {
        const char* what;
        float alpha;
        bool enabled;
        float icon, caption;
    };
    for (const Case& c : {Case{"shown", 1.f, true, 0.5f, 0.25f}, Case{"half faded", 0.5f, true, 0.25f, 0.125f},
                          Case{"switched off", 0.f, true, -1.f, -1.f}, Case{"disabled", 1.f, false, -1.f, -1.f}}) {
        button.alpha = c.alpha;
        button.setEnabled(c.enabled);
        auto at = layOut(e.scene(), ScreenFit::of(1280, 720));
        // -1: not even visited, so neither drawn nor hit.
        EXPECT_FLOAT_EQ(at["pauseButtonIcon"].alpha, c.icon) << c.what;
        EXPECT_FLOAT_EQ(at["caption"].alpha, c.caption) << c.what;
        EXPECT_FLOAT_EQ(inheritedAlpha(*e.scene().find("pauseButtonIcon")), std::max(0.f, c.icon)) << c.what;
        float faceAlpha = -1.f;
        walkUi(e.scene(), ScreenFit::of(1280, 720), [&](Object& o, const UiNode& n) {
            if (&o == &b) faceAlpha = n.drawnAlpha(*o.get<Sprite>());
        });
        EXPECT_FLOAT_EQ(faceAlpha, 0.5f * (c.enabled ? c.alpha : 0.f)) << c.what;
    }
    // Panels keep theirs: a panel at 0 hides its children whatever they hold.
    button.alpha = 1.f;
    button.setEnabled(true);
    panel.get<Panel>()->alpha = 0.f;
    EXPECT_EQ(layOut(e.scene(), ScreenFit::of(1280, 720)).count("pauseButtonIcon"), 0u);
}

}  // namespace
