// How the virtual UI screen (kUiWidth x kUiHeight, origin at the centre, y up) sits in a window:
// scaled uniformly to fit and centred, so it is never distorted; the 3D view fills the window.
//
// A window that is not 16:9 shows more than the authored screen one way: its visible area, in
// virtual units, is wider or taller. The UI is laid out against that visible area, by the same
// walk for drawing and for hit tests, so a tap lands on what is drawn there:
// - an object whose widget has an anchor other than Center keeps its authored distance to that
//   corner or edge of its parent's box;
// - a widget authored at least as wide (or tall) as the virtual screen spans the visible area
//   that way, so full-screen panels and backdrops leave no bars;
// - the box children are anchored against is the visible area for objects at the root, for
//   plain nodes and for full-screen widgets inside such a box; any smaller widget (a dialog, a
//   button) is a box of its own size that does not grow, so its children stay put.
// A button's alpha reaches its children and the other widgets on its object (its icon and
// caption), as a panel's does, and a switched-off button component hides them.
#pragma once
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <utility>
#include <vector>

namespace bp {

struct ScreenFit {
    int width = int(kUiWidth), height = int(kUiHeight);  // window size
    float scale = 1.f;                                     // window units per virtual unit

    static ScreenFit of(int w, int h) {
        ScreenFit f;
        f.width = std::max(1, w);
        f.height = std::max(1, h);
        f.scale = std::min(f.width / kUiWidth, f.height / kUiHeight);
        return f;
    }
    // From window coordinates with the origin at the top left (mouse, touch) to the virtual screen.
    glm::vec2 toUi(float x, float y) const { return {(x - width * 0.5f) / scale, (height * 0.5f - y) / scale}; }
    // From the virtual screen to window coordinates with the origin at the bottom left (GL).
    glm::vec2 toWindow(glm::vec2 ui) const { return {width * 0.5f + ui.x * scale, height * 0.5f + ui.y * scale}; }

    // The whole window in virtual units: the authored screen, grown one way when not 16:9.
    glm::vec2 visible() const { return {float(width) / scale, float(height) / scale}; }
    // How far the visible area reaches past the authored screen on each side.
    glm::vec2 margin() const { return glm::max((visible() - glm::vec2(kUiWidth, kUiHeight)) * 0.5f, glm::vec2(0.f)); }
    // Where a widget anchored this way moves to keep its distance to its corner or edge.
    glm::vec2 anchorShift(Anchor a) const {
        const glm::vec2 m = margin();
        switch (a) {
            case Anchor::Center: return {0.f, 0.f};
            case Anchor::Top: return {0.f, m.y};
            case Anchor::Bottom: return {0.f, -m.y};
            case Anchor::Left: return {-m.x, 0.f};
            case Anchor::Right: return {m.x, 0.f};
            case Anchor::TopLeft: return {-m.x, m.y};
            case Anchor::TopRight: return {m.x, m.y};
            case Anchor::BottomLeft: return {-m.x, -m.y};
            case Anchor::BottomRight: return {m.x, -m.y};
        }
        return {0.f, 0.f};
    }
};

// The 3D views are framed for a 16:9 window. On a narrower one the authored horizontal view is
// kept (the vertical one opens up), so the pitch is never cut at the sides; on a wider one the
// authored vertical view is kept and more is seen at the sides. Returns the vertical field of
// view, in degrees, for a camera authored with `verticalDeg` drawn at `aspect` (width / height).
inline float fittedFieldOfView(float verticalDeg, float aspect) {
    const float authored = std::clamp(verticalDeg, 1.f, 179.f);
    constexpr float kAuthoredAspect = kUiWidth / kUiHeight;
    if (!(aspect > 0.f) || aspect >= kAuthoredAspect) return authored;
    const float half = std::atan(std::tan(authored * 0.5f * 3.14159265f / 180.f) * kAuthoredAspect / aspect);
    return std::min(2.f * half * 180.f / 3.14159265f, 170.f);
}

// One object of the UI as laid out on a screen, handed to walkUi's visitor.
struct UiNode {
    glm::mat4 matrix{1.f};  // the object's local units to the virtual screen
    float alpha = 1.f;      // what the panels and buttons above let through
    float faceAlpha = 1.f;  // for the object's widgets other than buttons: alpha times its buttons' own
    glm::vec2 grow{0.f};    // added to the size of a widget as wide (tall) as the screen, 0 elsewhere

    // The alpha a widget of this object is drawn with.
    float drawnAlpha(const Widget& w) const;
    // A widget's size as laid out.
    glm::vec2 sizeOf(const Widget& w) const {
        return {w.size.x + (w.size.x >= kUiWidth ? grow.x : 0.f), w.size.y + (w.size.y >= kUiHeight ? grow.y : 0.f)};
    }
};

namespace ui_layout {

inline bool fullWidth(const Widget& w) { return w.size.x >= kUiWidth; }
inline bool fullHeight(const Widget& w) { return w.size.y >= kUiHeight; }

// Children are laid out in drawing order: by depth, equal depths in tree order.
inline std::vector<Object*> drawOrder(const std::vector<Object*>& objects) {
    std::vector<std::pair<int, Object*>> v;
    v.reserve(objects.size());
    for (Object* c : objects) {
        auto* w = c->get<Widget>();
        v.push_back({w ? w->depth : 0, c});
    }
    std::stable_sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<Object*> out;
    out.reserve(v.size());
    for (auto& [d, o] : v) out.push_back(o);
    return out;
}

template <class F>
void walk(Object& o, const ScreenFit& fit, const glm::mat4& parent, bool parentIsScreen, float alpha, F& visit) {
    if (!o.activeSelf() || o.destroyed()) return;
    const Widget* first = nullptr;
    Anchor anchor = Anchor::Center;
    float buttons = 1.f, panels = 1.f;
    bool wide = false, tall = false;
    for (auto& comp : o.components()) {
        auto* w = dynamic_cast<const Widget*>(comp.get());
        if (!w) continue;
        if (!first) first = w;
        if (anchor == Anchor::Center) anchor = w->anchor;
        wide |= fullWidth(*w);
        tall |= fullHeight(*w);
        if (auto* b = dynamic_cast<const Button*>(w)) buttons *= b->enabled() ? b->alpha : 0.f;
        else if (auto* p = dynamic_cast<const Panel*>(w)) panels *= p->alpha;
    }
    UiNode n;
    glm::vec2 shift(0.f);
    if (parentIsScreen) {
        shift = fit.anchorShift(anchor);
        // A widget that spans the screen one way has nothing to keep a distance to that way.
        if (wide) shift.x = 0.f;
        if (tall) shift.y = 0.f;
        n.grow = fit.margin() * 2.f;
    }
    n.matrix = parent * glm::translate(glm::mat4(1.f), glm::vec3(shift, 0.f)) * o.localMatrix();
    n.alpha = alpha;
    n.faceAlpha = alpha * buttons;
    visit(o, n);
    const float below = alpha * buttons * panels;
    if (below <= 0.001f || o.children().empty()) return;
    const bool isScreen = parentIsScreen && (!first || (fullWidth(*first) && fullHeight(*first)));
    for (Object* c : drawOrder(o.children())) walk(*c, fit, n.matrix, isScreen, below, visit);
}

}  // namespace ui_layout

inline float UiNode::drawnAlpha(const Widget& w) const {
    return (dynamic_cast<const Button*>(&w) ? alpha : faceAlpha) * w.alpha;
}

// Visits every active object of the scene in drawing order (the last visited is drawn on top),
// as laid out on `fit`; children of anything that lets no alpha through are skipped.
template <class F>
void walkUi(Scene& scene, const ScreenFit& fit, F&& visit) {
    for (Object* r : ui_layout::drawOrder(scene.roots())) ui_layout::walk(*r, fit, glm::mat4(1.f), true, 1.f, visit);
}

// Where an object is laid out on `fit`: its local units to the virtual screen (for code that
// moves something to where a widget is drawn, e.g. a coin flying to the gold counter).
inline glm::mat4 uiMatrix(Scene& scene, const Object& o, const ScreenFit& fit) {
    glm::mat4 out = o.localMatrix();
    walkUi(scene, fit, [&](Object& x, const UiNode& n) {
        if (&x == &o) out = n.matrix;
    });
    return out;
}

}  // namespace bp
