// How the virtual UI screen (kUiWidth x kUiHeight, origin at the centre, y up) sits in a window:
// scaled uniformly to fit and centred, so it is never distorted; the 3D view fills the window.
#pragma once
#include "engine/ui/widgets.h"

#include <algorithm>
#include <glm/vec2.hpp>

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
};

}  // namespace bp
