#include "match/fresh_match.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/gfx/screen_fit.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "foundation/settings_keys.h"
#include "frontend/main_menu_script.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"
#include "match/match_runner.h"
#include "online/api_class.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace bp {

namespace {

// A scene with nothing in it, loaded for a moment so the old world is gone before the new one's
// physics world is made.
constexpr int kBlankScene = -1;

std::mutex& registryLock() {
    static std::mutex m;
    return m;
}
std::map<const Engine*, FreshMatches*>& registry() {
    static std::map<const Engine*, FreshMatches*> r;
    return r;
}

// What the menus set before a match and the new scene's start puts back: the online and
// tournament flags, and which line-up (one player or both sides) the match was chosen from.
constexpr std::string_view kMatchFlags[] = {keys::isMultiplayer_, keys::isThisTournamentMatch,
                                            keys::turnuvaReadymatch1Start, keys::turnuvaReadymatch2Start,
                                            keys::sira_customizePanel};

MainScript* controller(Engine& e) {
    if (e.activeSceneIndex() != 1) return nullptr;
    Object* o = e.scene().find("MainObj");
    return o ? o->get<MainScript>() : nullptr;
}

bool matchRunning(const MainScript& m) { return (m.blueAttacking || m.redttacking) && (m._1player || m._2players || m._cpuvscpumode); }

}  // namespace

std::set<ObjectId> drawnUiParts(Scene& s) {
    std::set<ObjectId> parts;
    walkUi(s, Input::screen(), [&](Object& o, const UiNode& n) {
        bool draws = false;
        for (auto& c : o.components()) {
            auto* w = dynamic_cast<const Widget*>(c.get());
            if (!w || n.drawnAlpha(*w) <= 0.01f) continue;
            auto* label = dynamic_cast<const Label*>(w);
            auto* button = dynamic_cast<const Button*>(w);
            draws |= dynamic_cast<const Sprite*>(w) || (label && !label->text.empty()) || (button && !button->frame.empty());
        }
        if (!draws) return;
        Object* part = &o;
        while (part->parent() && part->parent()->name() != "UI Root") part = part->parent();
        parts.insert(part->id());
    });
    return parts;
}

FreshMatches::FreshMatches(Engine& engine, std::filesystem::path dataDir) : e_(engine), dataDir_(std::move(dataDir)) {
    {
        std::lock_guard lock(registryLock());
        registry()[&e_] = this;
    }
    e_.endOfFrame.push_back([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) endOfFrame();
    });
}

FreshMatches::~FreshMatches() {
    if (rec_.recording()) finish();
    setLiveRecorder(e_, nullptr);
    std::lock_guard lock(registryLock());
    registry().erase(&e_);
}

FreshMatches* FreshMatches::of(Engine& engine) {
    std::lock_guard lock(registryLock());
    auto it = registry().find(&engine);
    return it == registry().end() ? nullptr : it->second;
}

void FreshMatches::request(std::string mode, std::optional<uint64_t> seed) {
    pendingMode_ = std::move(mode);
    pendingSeed_ = seed;
}

void FreshMatches::endOfFrame() {
    if (rec_.recording()) {
        rec_.frameDone(e_.clock().unscaledDeltaTime());
        lock_.frameDone(e_);
        MainScript* m = controller(e_);
        if (!launched_ && rec_.frame() >= uint32_t(kMatchStartFrames)) {
            launched_ = true;
            if (m) launchRecordedMatch(*m, rec_.file());
        } else if (launched_) {
            const bool running = m && matchRunning(*m);
            // The match ends at its final whistle, or when it is left for the menu.
            if (!m || m->gameEndFlag || (wasRunning_ && !running)) finish();
            wasRunning_ = running;
        }
    }
    if (pendingMode_) rebuild();
}

void FreshMatches::rebuild() {
    if (rec_.recording()) finish();
    mode_ = *pendingMode_;
    seed_ = pendingSeed_ ? *pendingSeed_ : rng().next();
    pendingMode_.reset();
    pendingSeed_.reset();
    log::line("Match: " + mode_ + ", seed " + std::to_string(seed_) + ", in the game scene built afresh");
    // The old world goes whole, bodies and all, before a physics world of its own is made for the
    // new one: a world that had other bodies in it orders its contacts differently.
    e_.registerScene(kBlankScene, [](Scene&) {});
    e_.loadSceneNow(kBlankScene);
    e_.setPhysics(std::make_unique<PhysicsScene>());
    e_.clock() = Clock{};
    Input::reset();
    rec_.start(*e_.store, seed_, mode_, cpuLevelsOfRun(), "menu");
    setLiveRecorder(e_, &rec_);
    rng().seed(seed_);
    e_.loadSceneNow(1);
    lock_.close(e_);
    launched_ = wasRunning_ = written_ = false;
    curtain_.raise();
    // The picture is the window's (set once it is open, after this was made); a headless run draws none.
    if (e_.render && !renderWrapped_) {
        renderWrapped_ = true;
        e_.render = [this, alive = std::weak_ptr<bool>(alive_), draw = e_.render] {
            if (alive.lock()) curtain_.draw(e_, draw, launched_);
            else draw();
        };
    }
}

namespace {
// The lock whose parts the input layer keeps closed now (one game scene at a time).
MenuLock* g_inputLock = nullptr;
}  // namespace

MenuLock::~MenuLock() { open(); }

void MenuLock::close(Engine& e) {
    up_ = true;
    frames_ = 0;
    parts_.clear();
    if (e.activeSceneIndex() != 1) return open();
    parts_ = drawnUiParts(e.scene());
    apply(true);
}

void MenuLock::frameDone(Engine& e) {
    if (!up_) return;
    ++frames_;
    if (e.activeSceneIndex() != 1) return open();
    const std::set<ObjectId> now = drawnUiParts(e.scene());
    // Every such scene launches its match this many frames in: what it shows before is its menu.
    if (frames_ < uint32_t(kMatchStartFrames)) {
        parts_.insert(now.begin(), now.end());
        return apply(true);
    }
    // Each part opens as the launch puts it away (it takes nothing unseen anyway, and may come
    // back with the menus after the match). The launch fades the menu in a tenth of a second:
    // half a second on, whatever is still drawn is the match's own and takes its input.
    std::erase_if(parts_, [&](ObjectId id) { return !now.count(id); });
    if (parts_.empty() || frames_ > uint32_t(kMatchStartFrames) + 30) return open();
    apply(false);
}

void MenuLock::apply(bool back) {
    g_inputLock = this;
    Input::setClosed([this](const Object& o) { return parts_.count(o.id()) > 0; }, back);
}

void MenuLock::open() {
    up_ = false;
    parts_.clear();
    if (g_inputLock != this) return;
    g_inputLock = nullptr;
    Input::setClosed(nullptr);
}

void MenuCurtain::raise() {
    up_ = true;
    frames_ = 0;
    hidden_.clear();
}

bool matchLaunched(Engine& engine) {
    MainScript* m = controller(engine);
    return m && matchRunning(*m);
}

void MenuCurtain::draw(Engine& e, const std::function<void()>& draw, bool launched) {
    if (!up_ || e.activeSceneIndex() != 1) return draw();
    Scene& s = e.scene();
    // What the scene opens on is the menu: the match has not been launched yet.
    if (frames_++ == 0)
        for (ObjectId id : drawnUiParts(s)) hidden_.push_back(resolveObject(id));
    if (launched) {
        // Once launched, each part stays out until the launch has put it away; a second on,
        // whatever is left belongs to the match's picture.
        const std::set<ObjectId> now = drawnUiParts(s);
        std::erase_if(hidden_, [&](const ObjectRef& r) { return !now.count(r.id()); });
        if (hidden_.empty() || frames_ > uint32_t(kMatchStartFrames) + 60) {
            up_ = false;
            hidden_.clear();
            return draw();
        }
    }
    // Left out for this one picture only: the alpha the game set is back before anything reads it.
    std::vector<std::pair<Panel*, float>> saved;
    for (const ObjectRef& r : hidden_)
        if (Object* o = r.get())
            if (auto* p = o->get<Panel>()) {
                saved.emplace_back(p, p->alpha);
                p->alpha = 0.f;
            }
    draw();
    for (auto& [p, a] : saved) p->alpha = a;
}

void FreshMatches::finish() {
    const std::string bytes = rec_.finish(e_);
    setLiveRecorder(e_, nullptr);
    if (bytes.empty()) {
        log::line("Replay: the match outgrew what a replay file holds; it is not kept");
        return;
    }
    if (dataDir_.empty() || written_) return;
    written_ = true;
    const std::filesystem::path path = newReplayPath(dataDir_, seed_, mode_);
    std::string why;
    if (!writeReplayFile(path, bytes, why)) {
        log::line("Replay: " + why);
        return;
    }
    keepNewestReplays(replaysFolder(dataDir_));
    log::line("Replay written: " + path.string());
    if (written) written(path);
}

std::string FreshMatches::finishNow() {
    if (!rec_.recording()) return finishedMatchReplay(e_);
    // The frame running now is the one the match ended in; it belongs to the match.
    rec_.frameDone(e_.clock().unscaledDeltaTime());
    finish();
    return finishedMatchReplay(e_);
}

bool requestFreshMatch(Engine& engine, std::string mode, std::optional<uint64_t> seed) {
    FreshMatches* f = FreshMatches::of(engine);
    if (!f) return false;
    f->request(std::move(mode), seed);
    return true;
}

std::string finishFreshMatchNow(Engine& engine) {
    FreshMatches* f = FreshMatches::of(engine);
    return f ? f->finishNow() : finishedMatchReplay(engine);
}

void launchModeInScene(Engine& e, std::string mode, const ReplayFile* replay) {
    auto lock = std::make_shared<MenuLock>();
    lock->close(e);
    auto frames = std::make_shared<int>(0);
    if (!replay && e.render) {
        auto curtain = std::make_shared<MenuCurtain>();
        curtain->raise();
        e.render = [&e, curtain, frames, draw = e.render] { curtain->draw(e, draw, *frames >= kMatchStartFrames); };
    }
    e.endOfFrame.push_back([&e, frames, lock, mode = std::move(mode), replay] {
        if (e.activeSceneIndex() != 1) return;
        lock->frameDone(e);
        if (++*frames != kMatchStartFrames) return;
        // A replay's match starts the way the one it kept was started.
        if (MainScript* m = controller(e)) replay ? void(launchRecordedMatch(*m, *replay)) : void(startMatchMode(*m, mode));
    });
}

bool launchRecordedMatch(MainScript& m, const ReplayFile& replay) {
    if (replay.launch.empty()) return startMatchMode(m, replay.mode);
    SettingsStore& st = *m.engine().store;
    for (std::string_view k : kMatchFlags) {
        int32_t v = 0;
        for (auto& s : replay.settings)
            if (s.key == k && s.type == ReplaySetting::Int) v = s.i;
        st.setInt(k, v);
    }
    Scene& s = m.scene();
    MainMenuScript* mm = ms::mainMenu(s);
    // Nobody starts a match through the daily-reward panel; it stays unseen for the next start.
    if (m.dailyRewardOpenFlag) {
        if (mm) mm->closeDailyFull();
        else m.dailyRewPanelClose();
    }
    if (replay.mode == "single" && st.getInt(keys::isMultiplayer_) == 1) {
        Object* root = s.findAny("Online Root");
        ApiClass_* api = root ? root->get<ApiClass_>() : nullptr;
        if (!api) return false;
        api->launchOnlineMatch();
        return true;
    }
    if (!mm) return false;
    m._cpuvscpumode = replay.mode == "cpu";
    mm->launchFromMenu();
    return true;
}

}  // namespace bp
