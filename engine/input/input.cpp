#include "engine/input/input.h"

#include "engine/core/engine.h"
#include "engine/ui/widgets.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <set>
#include <vector>

namespace bp {

namespace {

// Pointer id ranges: the mouse is 1, fingers count up from 2, keys and controller buttons
// live far above, so no two sources ever share an id.
constexpr int kFirstFinger = 2;
constexpr int kKeyBase = 0x100000;
constexpr int kPadBase = 0x200000;

struct Held {
    int pointer;
    ObjectRef button;
};

struct State {
    ScreenFit fit;
    std::vector<Held> held;
    std::set<int> keysHeld, keysDown, keysUp;
    bool back = false;
    std::map<SDL_FingerID, int> fingers;
    int nextFinger = kFirstFinger;
    std::map<int, int> keyPointers;
    std::map<SDL_JoystickID, int> controllerSide;
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::map<std::pair<int, int>, bool> triggerDown;
    ObjectRef focused;
};

State& st() {
    static State s;
    return s;
}

Scene* currentScene() {
    Engine* e = Engine::current();
    return e ? &e->scene() : nullptr;
}

int keyPointer(int key) {
    auto& m = st().keyPointers;
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    int id = kKeyBase + int(m.size()) + 1;
    m[key] = id;
    return id;
}

int padPointer(int side, int button) { return kPadBase + side * 256 + (button & 0xff); }

// Walks the UI in drawing order, so the last hit is the top-most.
template <class F>
void walk(Object& o, const glm::mat4& parent, float panelAlpha, F&& visit) {
    if (!o.activeSelf() || o.destroyed()) return;
    glm::mat4 m = parent * o.localMatrix();
    float below = panelAlpha;
    if (auto* p = o.get<Panel>()) below = panelAlpha * p->alpha;
    visit(o, m, panelAlpha);
    if (below <= 0.f || o.children().empty()) return;
    std::vector<std::pair<int, Object*>> kids;
    for (Object* c : o.children()) {
        auto* w = c->get<Widget>();
        kids.push_back({w ? w->depth : 0, c});
    }
    std::stable_sort(kids.begin(), kids.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [d, c] : kids) walk(*c, m, below, visit);
}

template <class F>
void walkScene(Scene& scene, F&& visit) {
    std::vector<std::pair<int, Object*>> roots;
    for (Object* r : scene.roots()) {
        auto* w = r->get<Widget>();
        roots.push_back({w ? w->depth : 0, r});
    }
    std::stable_sort(roots.begin(), roots.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [d, r] : roots) walk(*r, glm::mat4(1.f), 1.f, visit);
}

bool takesInput(const Button& b, float panelAlpha) {
    return b.isLive() && b.touchable && panelAlpha * b.alpha >= Input::kMinTouchAlpha;
}

bool contains(const glm::mat4& m, glm::vec2 size, glm::vec2 ui) {
    glm::mat4 inv = glm::inverse(m);
    glm::vec4 local = inv * glm::vec4(ui, 0.f, 1.f);
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;  // scaled to nothing
    return std::abs(local.x) <= size.x * 0.5f && std::abs(local.y) <= size.y * 0.5f;
}

void pressOn(Button& b, int pointer) {
    if (b.pressed()) return;  // another finger or key already holds it
    b.press(pointer);
    if (b.pressed()) st().held.push_back({pointer, ObjectRef(b.object())});
}

void releasePointer(int pointer) {
    auto& held = st().held;
    // Copy out first: a release handler may press or release other buttons.
    std::vector<ObjectRef> mine;
    for (auto it = held.begin(); it != held.end();) {
        if (it->pointer == pointer) {
            mine.push_back(it->button);
            it = held.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& ref : mine)
        if (Object* o = ref.get())
            if (auto* b = o->get<Button>()) b->release(pointer);
}

void setFocus(TextInput* t) {
    State& s = st();
    Object* was = s.focused.get();
    TextInput* old = was ? was->get<TextInput>() : nullptr;
    if (old == t) return;
    if (old) old->focused = false;
    s.focused = t ? ObjectRef(t->object()) : ObjectRef();
    if (t) t->focused = true;
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (t) SDL_StartTextInput();
        else SDL_StopTextInput();
    }
}

// Buttons bound to a key or a controller button, live and visible now.
template <class Pred>
std::vector<Button*> boundButtons(Pred&& bound) {
    std::vector<Button*> out;
    Scene* scene = currentScene();
    if (!scene) return out;
    walkScene(*scene, [&](Object& o, const glm::mat4&, float panelAlpha) {
        for (auto* b : o.getAll<Button>())
            if (takesInput(*b, panelAlpha) && bound(*b)) out.push_back(b);
    });
    return out;
}

}  // namespace

float drawnAlpha(const Object& o, float ownAlpha) {
    float a = ownAlpha;
    for (const Object* p = o.parent(); p; p = p->parent())
        if (auto* panel = p->get<Panel>()) a *= panel->alpha;
    return a;
}

void Input::beginFrame() {
    State& s = st();
    s.keysDown.clear();
    s.keysUp.clear();
    s.back = false;
}

void Input::setScreen(const ScreenFit& fit) { st().fit = fit; }
const ScreenFit& Input::screen() { return st().fit; }
bool Input::backPressed() { return st().back; }
bool Input::keyDown(int key) { return st().keysDown.count(key) != 0; }
bool Input::keyHeld(int key) { return st().keysHeld.count(key) != 0; }
bool Input::keyUp(int key) { return st().keysUp.count(key) != 0; }

TextInput* Input::focusedTextInput() {
    Object* o = st().focused.get();
    TextInput* t = o ? o->get<TextInput>() : nullptr;
    return t && t->isLive() && t->focused ? t : nullptr;
}

Button* Input::buttonAt(Scene& scene, glm::vec2 ui) {
    Button* top = nullptr;
    walkScene(scene, [&](Object& o, const glm::mat4& m, float panelAlpha) {
        for (auto* b : o.getAll<Button>())
            if (takesInput(*b, panelAlpha) && contains(m, b->size, ui)) top = b;
    });
    return top;
}

void Input::pointerDown(int pointer, glm::vec2 ui) {
    Scene* scene = currentScene();
    if (!scene) return;
    Button* top = nullptr;
    TextInput* field = nullptr;
    walkScene(*scene, [&](Object& o, const glm::mat4& m, float panelAlpha) {
        for (auto& comp : o.components()) {
            if (auto* b = dynamic_cast<Button*>(comp.get())) {
                if (takesInput(*b, panelAlpha) && contains(m, b->size, ui)) top = b, field = nullptr;
            } else if (auto* t = dynamic_cast<TextInput*>(comp.get())) {
                if (t->isLive() && panelAlpha * t->alpha >= kMinTouchAlpha && contains(m, t->size, ui))
                    field = t, top = nullptr;
            }
        }
    });
    setFocus(field);
    if (top) pressOn(*top, pointer);
}

void Input::pointerUp(int pointer) { releasePointer(pointer); }

void Input::backKey() { st().back = true; }

bool Input::tapPoint(Scene& scene, const Button& button, glm::vec2& ui) {
    bool found = false;
    walkScene(scene, [&](Object& o, const glm::mat4& m, float panelAlpha) {
        for (auto* b : o.getAll<Button>())
            if (b == &button && takesInput(*b, panelAlpha)) {
                glm::vec4 c = m * glm::vec4(0.f, 0.f, 0.f, 1.f);
                ui = {c.x, c.y};
                found = true;
            }
    });
    return found && buttonAt(scene, ui) == &button;
}

void Input::keyPressed(int key) {
    State& s = st();
    if (s.keysHeld.count(key)) return;  // auto-repeat
    s.keysHeld.insert(key);
    s.keysDown.insert(key);
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) s.back = true;
    if (TextInput* t = focusedTextInput()) {
        // Typing a name must not kick: keys go to the field while it has the focus.
        if (key == SDLK_BACKSPACE) t->backspace();
        else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && t->onSubmit) t->onSubmit();
        return;
    }
    int pointer = keyPointer(key);
    for (Button* b : boundButtons([key](const Button& b) {
             return std::find(b.keys.begin(), b.keys.end(), key) != b.keys.end();
         }))
        pressOn(*b, pointer);
}

void Input::keyReleased(int key) {
    State& s = st();
    if (!s.keysHeld.erase(key)) return;
    s.keysUp.insert(key);
    releasePointer(keyPointer(key));
}

void Input::controllerButton(int side, int button, bool down) {
    if (side < 0 || side > 1) return;
    int pointer = padPointer(side, button);
    if (!down) {
        releasePointer(pointer);
        return;
    }
    if (button == SDL_CONTROLLER_BUTTON_BACK || button == SDL_CONTROLLER_BUTTON_START) st().back = true;
    for (Button* b : boundButtons([side, button](const Button& b) {
             return b.controllerSide == side &&
                    std::find(b.controllerButtons.begin(), b.controllerButtons.end(), button) != b.controllerButtons.end();
         }))
        pressOn(*b, pointer);
}

void Input::releaseAll() {
    State& s = st();
    std::vector<int> pointers;
    for (auto& h : s.held) pointers.push_back(h.pointer);
    for (int p : pointers) releasePointer(p);
    for (int k : s.keysHeld) s.keysUp.insert(k);
    s.keysHeld.clear();
    s.fingers.clear();
    s.nextFinger = kFirstFinger;
    s.triggerDown.clear();
}

void Input::reset() {
    releaseAll();
    State& s = st();
    s.keysDown.clear();
    s.keysUp.clear();
    s.back = false;
    setFocus(nullptr);
    s.focused = {};
}

void Input::handle(const SDL_Event& e) {
    State& s = st();
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;  // fingers come as touches
            pointerDown(kMousePointer, s.fit.toUi(float(e.button.x), float(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pointerUp(kMousePointer);
            break;
        case SDL_FINGERDOWN: {
            if (s.fingers.count(e.tfinger.fingerId)) break;
            int id = s.nextFinger++;
            if (s.nextFinger >= kKeyBase) s.nextFinger = kFirstFinger;
            s.fingers[e.tfinger.fingerId] = id;
            pointerDown(id, s.fit.toUi(e.tfinger.x * float(s.fit.width), e.tfinger.y * float(s.fit.height)));
            break;
        }
        case SDL_FINGERUP: {
            auto it = s.fingers.find(e.tfinger.fingerId);
            if (it == s.fingers.end()) break;
            int id = it->second;
            s.fingers.erase(it);
            pointerUp(id);
            break;
        }
        case SDL_KEYDOWN:
            if (!e.key.repeat) keyPressed(int(e.key.keysym.sym));
            break;
        case SDL_KEYUP:
            keyReleased(int(e.key.keysym.sym));
            break;
        case SDL_TEXTINPUT:
            if (TextInput* t = focusedTextInput()) t->insert(e.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* gc = SDL_GameControllerOpen(e.cdevice.which);
            if (!gc) break;
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gc));
            if (s.controllers.count(id)) {
                SDL_GameControllerClose(gc);  // already open (SDL reports the ones present at start too)
                break;
            }
            // Controller 0 plays blue, controller 1 red; a third one waits for a free side.
            int side = -1;
            for (int candidate = 0; candidate < 2 && side < 0; ++candidate) {
                bool taken = false;
                for (auto& [jid, sd] : s.controllerSide) taken |= sd == candidate;
                if (!taken) side = candidate;
            }
            s.controllers[id] = gc;
            s.controllerSide[id] = side;
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            SDL_JoystickID id = e.cdevice.which;
            auto it = s.controllerSide.find(id);
            if (it != s.controllerSide.end()) {
                int side = it->second;
                if (side >= 0)
                    for (int b = 0; b < 256; ++b) releasePointer(padPointer(side, b));
                s.controllerSide.erase(it);
            }
            auto gc = s.controllers.find(id);
            if (gc != s.controllers.end()) {
                SDL_GameControllerClose(gc->second);
                s.controllers.erase(gc);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = s.controllerSide.find(e.cbutton.which);
            if (it == s.controllerSide.end() || it->second < 0) break;
            controllerButton(it->second, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = s.controllerSide.find(e.caxis.which);
            if (it == s.controllerSide.end() || it->second < 0) break;
            int button = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT    ? kPadLeftTrigger
                         : e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? kPadRightTrigger
                                                                            : -1;
            if (button < 0) break;
            bool& down = s.triggerDown[{it->second, button}];
            // Some hysteresis, so a trigger resting half-way does not flutter.
            if (!down && e.caxis.value > 16000) {
                down = true;
                controllerButton(it->second, button, true);
            } else if (down && e.caxis.value < 8000) {
                down = false;
                controllerButton(it->second, button, false);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();  // the key-ups would never come
            break;
        default:
            break;
    }
}

}  // namespace bp
