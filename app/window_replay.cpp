#include "app/window_replay.h"

#include "engine/core/engine.h"
#include "engine/gfx/screen_fit.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "match/goal_replay.h"
#include "match/main_script.h"
#include "match/match_runner.h"
#include "match/replay_input.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <map>

namespace bp {

struct WindowMatchRecorder::State {
    Engine* engine = nullptr;
    ReplayRecorder rec;
    // Following the engine's live recorder (a match the menus started) rather than one of its own.
    bool follow = false;
    std::string mode;
    uint64_t seed = 0;
    std::filesystem::path file, dataDir;
    bool wrapped = false, inPoll = false, done = false;
    int64_t polledFrame = -1;  // the frame whose input step has run
    int screenW = 0, screenH = 0;
    // Which side each controller plays, kept as the input layer keeps it: the first free side.
    std::map<SDL_JoystickID, int> sides;
    const GoalReplay* goal = nullptr;

    ReplayRecorder* target() {
        if (follow) return liveRecorder(*engine);
        return rec.recording() ? &rec : nullptr;
    }
    // The frame that will handle an event arriving now.
    uint32_t frameForEvent() {
        const uint32_t f = target() ? target()->frame() : 0;
        return inPoll || polledFrame != int64_t(f) ? f : f + 1;
    }
    bool finish(std::string& why) {
        if (done) return true;
        done = true;
        // A window closed before the match kicked off leaves no match to keep.
        if (rec.frame() <= uint32_t(kMatchStartFrames)) return true;
        const std::string bytes = rec.finish(*engine);
        if (bytes.empty()) {
            why = "the match outgrew what a replay file holds; it is not kept";
            return false;
        }
        std::filesystem::path path = file.empty() ? newReplayPath(dataDir, seed, mode) : file;
        if (!writeReplayFile(path, bytes, why)) return false;
        if (file.empty()) keepNewestReplays(replaysFolder(dataDir));
        log::line("Replay written: " + path.string());
        return true;
    }
    void screen(uint32_t frame) {
        ReplayRecorder* r = target();
        if (!r) return;
        const ScreenFit& fit = Input::screen();
        if (follow && frame == 0) {
            // A new match's first frame: its window size comes before everything else it had.
            screenW = fit.width;
            screenH = fit.height;
            r->inputFirst({.kind = ReplayInput::Screen, .a = screenW, .b = screenH});
            return;
        }
        if (fit.width == screenW && fit.height == screenH) return;
        screenW = fit.width;
        screenH = fit.height;
        r->input({.kind = ReplayInput::Screen, .a = screenW, .b = screenH}, frame);
    }
};

namespace {

int watchEvent(void* data, SDL_Event* e) {
    auto& st = *static_cast<WindowMatchRecorder::State*>(data);
    // A tap that skips a goal replay is taken from the queue before the game sees it.
    if (st.goal && st.goal->watching() && (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_FINGERDOWN)) return 1;
    int side = -1;
    if (e->type == SDL_CONTROLLERDEVICEADDED) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e->cdevice.which);
        if (!st.sides.count(id)) {
            int free = -1;
            for (int c = 0; c < 2 && free < 0; ++c) {
                bool taken = false;
                for (auto& [j, s] : st.sides) taken |= s == c;
                if (!taken) free = c;
            }
            st.sides[id] = free;
        }
        return 1;
    }
    if (e->type == SDL_CONTROLLERDEVICEREMOVED) {
        st.sides.erase(e->cdevice.which);
        return 1;
    }
    if (e->type == SDL_CONTROLLERBUTTONDOWN || e->type == SDL_CONTROLLERBUTTONUP)
        side = st.sides.count(e->cbutton.which) ? st.sides[e->cbutton.which] : -1;
    if (e->type == SDL_CONTROLLERAXISMOTION) side = st.sides.count(e->caxis.which) ? st.sides[e->caxis.which] : -1;
    ReplayRecorder* target = st.target();
    ReplayEvent r;
    if (!target || !replayInputOf(*e, side, r)) return 1;
    const uint32_t frame = st.frameForEvent();
    target->input(std::move(r), frame);
    return 1;
}

}  // namespace

WindowMatchRecorder::WindowMatchRecorder(Engine& engine, const SettingsStore& store, uint64_t seed, std::string mode,
                                         std::filesystem::path file, std::filesystem::path dataDir,
                                         const GoalReplay* goal)
    : st_(std::make_shared<State>()) {
    st_->goal = goal;
    st_->engine = &engine;
    st_->mode = mode;
    st_->seed = seed;
    st_->file = std::move(file);
    st_->dataDir = std::move(dataDir);
    st_->rec.start(store, seed, std::move(mode), cpuLevelsOfRun());
    // What reaches the match from outside the window (the ad layer's answers, the server's
    // reachability) is handed to the recorder of the match being played.
    setLiveRecorder(engine, &st_->rec);
    SDL_AddEventWatch(watchEvent, st_.get());
    engine.endOfFrame.push_back([weak = std::weak_ptr<State>(st_)] {
        auto st = weak.lock();
        if (!st || !st->rec.recording()) return;
        Engine& e = *st->engine;
        if (!st->wrapped) {
            // The window's size the first frame was handled at, before anything else it had.
            st->wrapped = true;
            const ScreenFit& fit = Input::screen();
            st->screenW = fit.width;
            st->screenH = fit.height;
            st->rec.inputFirst({.kind = ReplayInput::Screen, .a = fit.width, .b = fit.height});
            st->polledFrame = 0;
            // From the next frame on, the input step says when it runs, so an event that comes
            // between two input steps goes to the frame that handles it.
            auto inner = e.pollInput;
            e.pollInput = [inner, weak = std::weak_ptr<State>(st)] {
                auto s = weak.lock();
                if (s) s->inPoll = true;
                if (inner) inner();
                if (!s) return;
                s->inPoll = false;
                s->polledFrame = s->rec.frame();
                s->screen(s->rec.frame());
            };
        }
        st->rec.frameDone(e.clock().unscaledDeltaTime());
        if (e.activeSceneIndex() != 1) return;
        Object* o = e.scene().find("MainObj");
        auto* m = o ? o->get<MainScript>() : nullptr;
        // Only the first match of the run is kept; the window goes on as before.
        std::string why;
        if (m && m->gameEndFlag && !st->finish(why)) log::line("Replay: " + why);
    });
}

WindowMatchRecorder::WindowMatchRecorder(Engine& engine, const GoalReplay* goal) : st_(std::make_shared<State>()) {
    st_->goal = goal;
    st_->engine = &engine;
    st_->follow = true;
    st_->done = true;  // nothing of its own to write
    SDL_AddEventWatch(watchEvent, st_.get());
    engine.endOfFrame.push_back([weak = std::weak_ptr<State>(st_)] {
        auto st = weak.lock();
        if (!st || st->wrapped) return;
        // From the next frame on, the input step says when it runs, so an event that comes
        // between two input steps goes to the frame that handles it.
        st->wrapped = true;
        Engine& e = *st->engine;
        auto inner = e.pollInput;
        e.pollInput = [inner, weak] {
            auto s = weak.lock();
            ReplayRecorder* r = s ? s->target() : nullptr;
            if (s) {
                s->inPoll = true;
                // The first frame of a match's scene: its size goes first, before the frame's inputs run.
                if (r && r->frame() == 0) s->screen(0);
            }
            if (inner) inner();
            if (!s) return;
            s->inPoll = false;
            r = s->target();
            s->polledFrame = r ? r->frame() : -1;
            if (r && r->frame() > 0) s->screen(r->frame());
        };
    });
}

WindowMatchRecorder::~WindowMatchRecorder() {
    std::string why;
    if (!finish(why)) log::line("Replay: " + why);
    if (!st_->follow) setLiveRecorder(*st_->engine, nullptr);
    SDL_DelEventWatch(watchEvent, st_.get());
}

bool WindowMatchRecorder::finish(std::string& why) { return st_->finish(why); }

void watchGoalReplayInWindow(Engine& engine, GoalReplay& goal) {
    goal.skipPressed = [] {
        SDL_PumpEvents();
        SDL_Event ev[16];
        bool skip = SDL_PeepEvents(ev, 16, SDL_GETEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN) > 0;
        skip |= SDL_PeepEvents(ev, 16, SDL_GETEVENT, SDL_FINGERDOWN, SDL_FINGERDOWN) > 0;
        // The back key stays for the game, which takes no back key while it celebrates a goal.
        const int keys = SDL_PeepEvents(ev, 16, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
        for (int i = 0; i < keys; ++i)
            skip |= ev[i].key.keysym.sym == SDLK_ESCAPE || ev[i].key.keysym.sym == SDLK_AC_BACK;
        const int pads = SDL_PeepEvents(ev, 16, SDL_PEEKEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONDOWN);
        for (int i = 0; i < pads; ++i) skip |= ev[i].cbutton.button == SDL_CONTROLLER_BUTTON_BACK;
        // Closing the window does not wait for the replay either.
        skip |= SDL_PeepEvents(ev, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
        return skip;
    };
    engine.standIn = [&goal](double dt) { return goal.standIn(dt); };
}

WindowReplayPlayer::WindowReplayPlayer(Engine& engine, const ReplayFile& replay, GoalReplay* goal)
    : e_(engine), replay_(replay), goal_(goal) {
    e_.standIn = [this](double dt) { return frame(dt); };
    // The game scene is built before the first frame, and its ads start asking as it is.
    replayAdAnswers(e_, &replay_);
}

WindowReplayPlayer::~WindowReplayPlayer() {
    e_.standIn = nullptr;
    feed_.reset();
    replayAdAnswers(e_, nullptr);
}

bool WindowReplayPlayer::frame(double realDt) {
    if (nested_) return false;  // a frame of the replay, run from below
    // The window's input step is the replay's from the first frame on (it is set by then).
    if (!feed_) {
        feed_ = std::make_unique<ReplayFeed>(e_, replay_);
        // The window's picture is set by now, and nothing of the replay is drawn yet.
        if (e_.render) {
            curtain_.raise();
            e_.render = [this, draw = e_.render] { curtain_.draw(e_, draw, matchLaunched(e_)); };
        }
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT || (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE)) e_.quit();
        if (ev.type != SDL_KEYDOWN || ev.key.repeat) continue;
        switch (ev.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_AC_BACK: e_.quit(); break;
            case SDLK_SPACE:
            case SDLK_p: paused_ = !paused_; break;
            case SDLK_RIGHT:
            case SDLK_f: speed_ = std::min(16, speed_ * 2); break;
            case SDLK_LEFT: speed_ = std::max(1, speed_ / 2); break;
            case SDLK_RETURN:
                if (goal_) goal_->skip();
                break;
            default: break;
        }
    }
    if (!paused_ && goal_ && goal_->standIn(realDt)) return true;
    if (paused_ || !feed_->more()) {
        if (e_.render) e_.render();  // the same picture, held
        return true;
    }
    nested_ = true;
    for (int i = 0; i < speed_ && feed_->more(); ++i) feed_->runFrame();
    nested_ = false;
    return true;
}

}  // namespace bp
