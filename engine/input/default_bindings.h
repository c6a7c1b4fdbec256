// The default keyboard and controller bindings of the kick buttons, so that two people can play
// on one keyboard and each side can have its own game controller. Plain data; the scene author
// copies it onto the buttons (Button::keys, keyHint, controllerSide, controllerButtons).
//
//   button                      keys             hint     controller (side 0 blue, 1 red)
//   blue, both players          Space, A, S      "Space"  A, B, X, LB, RB, LT, RT
//   blue striker (player 2)     S                "S"      A, RB, RT
//   blue keeper (player 1)      A                "A"      X, LB, LT
//   red, both players           Return, L, ;     "Enter"  A, B, X, LB, RB, LT, RT
//   red striker (player 2)      L                "L"      A, RB, RT
//   red keeper (player 1)       ;                ";"      X, LB, LT
//
// Q, W, K, Y, Escape and keypad plus are left alone: the game uses them. A side's controller
// Back or Start button is the back key.
#pragma once
#include "engine/ui/widgets.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_keycode.h>
#include <string>
#include <vector>

namespace bp {

enum class KickSlot { BothPlayers, Striker, Keeper };

struct KickBinding {
    std::vector<int> keys;
    std::string hint;
    int controllerSide;
    std::vector<int> controllerButtons;
};

// side 0 is blue, 1 red.
inline KickBinding defaultKickBinding(int side, KickSlot slot) {
    const bool blue = side == 0;
    const std::vector<int> strikerPad = {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightTrigger};
    const std::vector<int> keeperPad = {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftTrigger};
    switch (slot) {
        case KickSlot::BothPlayers: {
            std::vector<int> pad = strikerPad;
            pad.insert(pad.end(), keeperPad.begin(), keeperPad.end());
            pad.push_back(SDL_CONTROLLER_BUTTON_B);
            if (blue) return {{SDLK_SPACE, SDLK_a, SDLK_s}, "Space", 0, pad};
            return {{SDLK_RETURN, SDLK_l, SDLK_SEMICOLON}, "Enter", 1, pad};
        }
        case KickSlot::Striker:
            if (blue) return {{SDLK_s}, "S", 0, strikerPad};
            return {{SDLK_l}, "L", 1, strikerPad};
        case KickSlot::Keeper:
            if (blue) return {{SDLK_a}, "A", 0, keeperPad};
            return {{SDLK_SEMICOLON}, ";", 1, keeperPad};
    }
    return {};
}

inline void applyKickBinding(Button& b, const KickBinding& k) {
    b.keys = k.keys;
    b.keyHint = k.hint;
    b.controllerSide = k.controllerSide;
    b.controllerButtons = k.controllerButtons;
}

}  // namespace bp
