/*
 * Records live input as ReplayEvents and plays them back. kickReplayInput and replayInputOf make
 * an event from a kick or an SDL event; applyReplayInput goes the other way, either by direct
 * calls or by rebuilding an SDL event for Input::handle. ReplayFeed drives a whole replay: it
 * hangs feed() on the engine's pollInput hook, and runFrame() gives the engine the recorded time
 * step of each frame. frame_ and next_ tie the two together, so the replay's events must be in
 * frame order.
 */
#include "match/replay_input.h"

#include "engine/core/engine.h"
#include "engine/gfx/screen_fit.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "match/match_runner.h"
#include "match/replay_recorder.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_touch.h>

#include <algorithm>
#include <cstring>

namespace bp {

ReplayEvent kickReplayInput(std::string_view operation, bool hold) {
    const auto& names = kickOperationNames();
    ReplayEvent e;
    e.kind = ReplayInput::Kick;
    // A name that is not in the list gives names.size(), an index that decodeReplay refuses.
    e.a = int32_t(std::find(names.begin(), names.end(), operation) - names.begin());
    e.b = hold ? 1 : 0;
    return e;
}

bool replayInputOf(const SDL_Event& ev, int side, ReplayEvent& out) {
    out = {};
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL can also report touches as mouse events under SDL_TOUCH_MOUSEID; the finger
            // events are recorded themselves, so taking both would play one touch twice.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return false;
            out.kind = ev.type == SDL_MOUSEBUTTONDOWN ? ReplayInput::MouseDown : ReplayInput::MouseUp;
            out.x = float(ev.button.x);
            out.y = float(ev.button.y);
            return true;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || (ev.motion.xrel == 0 && ev.motion.yrel == 0)) return false;
            out.kind = ReplayInput::MouseMoved;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            out.kind = ev.type == SDL_FINGERDOWN ? ReplayInput::FingerDown : ReplayInput::FingerUp;
            // Only which finger is which matters, and a finger's id fits in 32 bits on every platform.
            out.a = int32_t(uint32_t(uint64_t(ev.tfinger.fingerId)));
            // Keeps the point within 0 to 1, outside of which decodeReplay refuses a FingerDown.
            out.x = std::clamp(ev.tfinger.x, 0.f, 1.f);
            out.y = std::clamp(ev.tfinger.y, 0.f, 1.f);
            return true;
        case SDL_KEYDOWN:
            out.kind = ReplayInput::KeyDown;
            out.a = int32_t(ev.key.keysym.sym);
            out.b = ev.key.repeat ? 1 : 0;
            return true;
        case SDL_KEYUP:
            out.kind = ReplayInput::KeyUp;
            out.a = int32_t(ev.key.keysym.sym);
            return true;
        case SDL_TEXTINPUT:
            out.kind = ReplayInput::TextInput;
            out.text.assign(ev.text.text, strnlen(ev.text.text, sizeof ev.text.text));
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (side < 0 || side > 1) return false;
            out.kind = ReplayInput::PadButton;
            out.a = side;
            out.b = int32_t(ev.cbutton.button) | (ev.type == SDL_CONTROLLERBUTTONDOWN ? 0x10000 : 0);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (side < 0 || side > 1) return false;
            out.kind = ReplayInput::PadAxis;
            out.a = side + 256 * int32_t(ev.caxis.axis);
            out.b = ev.caxis.value;
            return true;
        case SDL_WINDOWEVENT:
            if (ev.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return false;
            out.kind = ReplayInput::FocusLost;
            return true;
        default:
            return false;
    }
}

void applyReplayInput(Engine& engine, const ReplayEvent& r) {
    SDL_Event ev;
    // Fields not set below stay zero: a rebuilt click has `which` 0 rather than SDL_TOUCH_MOUSEID,
    // and typed text keeps its terminator.
    std::memset(&ev, 0, sizeof ev);
    switch (r.kind) {
        case ReplayInput::Kick: {
            ScriptedPress p;
            p.operation = kickOperationNames()[size_t(r.a)];
            p.press = r.b != 0;
            runKickOperation(engine, p);
            return;
        }
        case ReplayInput::PointerDown: Input::pointerDown(r.a, {r.x, r.y}); return;
        case ReplayInput::PointerUp: Input::pointerUp(r.a); return;
        case ReplayInput::Back: Input::backKey(); return;
        case ReplayInput::TypeText:
            // Clearing first makes this a replacement; with no field focused the input has no
            // effect.
            if (TextInput* t = Input::focusedTextInput()) {
                t->text.clear();
                t->insert(r.text);
            }
            return;
        case ReplayInput::Screen: Input::setScreen(ScreenFit::of(r.a, r.b)); return;
        case ReplayInput::MouseDown:
        case ReplayInput::MouseUp:
            ev.type = r.kind == ReplayInput::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.x = int(r.x);
            ev.button.y = int(r.y);
            break;
        case ReplayInput::MouseMoved: Input::mouseMoved(); return;
        case ReplayInput::FingerDown:
        case ReplayInput::FingerUp:
            ev.type = r.kind == ReplayInput::FingerDown ? SDL_FINGERDOWN : SDL_FINGERUP;
            // Going through uint32_t undoes the cast made when recording: an id of 4294967295 is
            // stored as -1 and comes back as 4294967295 instead of being sign-extended to 64 bits.
            ev.tfinger.fingerId = SDL_FingerID(uint32_t(r.a));
            ev.tfinger.x = r.x;
            ev.tfinger.y = r.y;
            break;
        case ReplayInput::KeyDown:
        case ReplayInput::KeyUp:
            ev.type = r.kind == ReplayInput::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            ev.key.keysym.sym = SDL_Keycode(r.a);
            ev.key.repeat = uint8_t(r.b);
            break;
        case ReplayInput::TextInput:
            ev.type = SDL_TEXTINPUT;
            // Copies at most the array size less one, so a zero from the memset is left to end the
            // text.
            std::memcpy(ev.text.text, r.text.data(), std::min(r.text.size(), sizeof ev.text.text - 1));
            break;
        case ReplayInput::PadButton: Input::controllerButton(r.a, r.b & 0xFFFF, (r.b & 0x10000) != 0); return;
        case ReplayInput::PadAxis: Input::controllerAxis(r.a & 0xFF, r.a >> 8, r.b); return;
        case ReplayInput::NetStatus: setReplayedNetStatus(engine, &r.text); return;
        case ReplayInput::Ad: return;  // handed out when the ad layer is asked (replayAdAnswers)
        case ReplayInput::FocusLost:
            ev.type = SDL_WINDOWEVENT;
            ev.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            break;
    }
    // Reached only by the kinds that filled `ev` and broke out; the others have returned.
    Input::handle(ev);
}

ReplayFeed::ReplayFeed(Engine& engine, const ReplayFile& replay) : e_(engine), replay_(replay) {
    Input::reset();
    // The hook holds `this`, so it must not be called once the feed is gone; the destructor takes
    // it off again.
    e_.pollInput = [this] { feed(); };
    replayAdAnswers(e_, &replay_);
}

ReplayFeed::~ReplayFeed() {
    e_.pollInput = nullptr;
    setReplayedNetStatus(e_, nullptr);
    replayAdAnswers(e_, nullptr);
    Input::reset();
}

void ReplayFeed::feed() {
    Input::beginFrame();
    // next_ carries over between frames and stops at the first input of a later one, so inputs
    // sharing a frame are applied in file order and none is applied twice.
    for (; next_ < replay_.events.size() && replay_.events[next_].frame == frame_; ++next_)
        applyReplayInput(e_, replay_.events[next_]);
}

void ReplayFeed::runFrame() {
    if (!more()) return;
    e_.runFrame(replay_.frameTimes[frame_]);
    // feed() compares inputs with frame_, so the count goes up only after the engine has run the
    // frame; the call below then gets the number of the frame to come.
    ++frame_;
    replayAdAnswersFor(e_, frame_);
}

}  // namespace bp
