/*
 * Builds the small scene that shows loading progress: a camera with a dark green background, a
 * panel with title and progress line, and a separate object whose loadingScene component is handed
 * the progress text.
 */
#include "scenes/loading_scene.h"

#include "engine/gfx/renderable.h"
#include "engine/ui/widgets.h"
#include "extras/loading_scene.h"

namespace bp {

void buildLoadingScene(Scene& s) {
    Object& cam = s.create("LoadingCamera");
    cam.add<Camera>().clearColor = {0.09f, 0.2f, 0.12f, 1.f};
    Object& ui = s.create("LoadingPanel");
    ui.add<Panel>();
    Object& title = s.create("Title", &ui);
    title.setLocalPosition({0, 80, 0});
    auto& t = title.add<Label>();
    t.text = "[ffd23c]BRAWL PITCH[-] 2K";
    t.fontSize = 72;
    t.shadow = true;
    Object& text = s.create("loadingText", &ui);
    text.setLocalPosition({0, -60, 0});
    auto& l = text.add<Label>();
    l.text = "% 0";
    l.fontSize = 32;
    Object& logic = s.create("loadingScene");
    // Keeps the address of the text object rather than its Label, so that object has to stay alive
    // as long as this component uses it.
    logic.add<loadingScene>().loadingText = &text;
}

}  // namespace bp
