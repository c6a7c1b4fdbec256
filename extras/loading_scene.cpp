#include "extras/loading_scene.h"

#include "engine/core/engine.h"
#include "engine/gfx/background_jobs.h"
#include "engine/ui/widgets.h"

#include <algorithm>
#include <charconv>

namespace bp {

std::string loadingScene::progressText(float progress) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, progress);  // shortest form: 0.9, 0.45
    return "% " + std::string(buf, r.ptr);
}

void loadingScene::start() {
    startRoutine("sahneyukle", sahneyukle());
    startRoutine("aww", aww());
}

Routine loadingScene::sahneyukle() {
    SceneLoad& load = engine().loadSceneAsync(1);
    load.allowActivation = false;
    async = &load;
    asyncflag = true;
    co_await WaitUntil{[&load] { return load.isDone; }};
}

Routine loadingScene::aww() {
    co_await WaitForSeconds(0.02);
    float p = async ? async->progress : 0.f;
    // The pictures the game scene draws first may still be in the making: the load is not done
    // (nor shown as done) before they are.
    p = std::min(p, 0.9f * backgroundProgress());
    if (loadingText)
        if (auto* l = loadingText->get<Label>()) l->text = progressText(p);
    if (async && p == 0.9f) {
        async->allowActivation = true;
    } else {
        startRoutine("aww", aww());
    }
}

}  // namespace bp
