// The kick buttons' press and release operations on "ControlButtonsPanel": every control mode's
// buttons, the CPU and the online bot kick through these.
#pragma once
#include "engine/core/behaviour.h"

namespace bp {

class MainScript;

class PlayerButtonControls : public BehaviourOf<PlayerButtonControls> {
public:
    MainScript* m = nullptr;  // the controller of "MainObj", found on the first frame

    void start() override;

    // One button per side in a one-player match (blue).
    void oneplayer_onebuttonmodeKickHold();
    void oneplayer_onebuttonmodeKickRelease();
    // Two buttons in a one-player match: 1 is the striker, 2 the keeper (both blue).
    void oneplayerRed_twobuttonsmode1KickHold();
    void oneplayerRed_twobuttonsmode1KickRelease();
    void oneplayerRed_twobuttonsmode2KickHold();
    void oneplayerRed_twobuttonsmode2KickRelease();
    // Two players on one device; the one-button pair is also how the CPU kicks.
    void twoplayersBlue_onebuttonmodeKickHold();
    void twoplayersBlue_onebuttonmodeKickRelease();
    void twoplayersRed_onebuttonmodeKickHold();
    void twoplayersRed_onebuttonmodeKickRelease();
    void twoplayersBlue_twobuttonsmode1KickHold();
    void twoplayersBlue_twobuttonsmode1KickRelease();
    void twoplayersBlue_twobuttonsmode2KickHold();
    void twoplayersBlue_twobuttonsmode2KickRelease();
    void twoplayersRed_twobuttonsmode1KickHold();
    void twoplayersRed_twobuttonsmode1KickRelease();
    void twoplayersRed_twobuttonsmode2KickHold();
    void twoplayersRed_twobuttonsmode2KickRelease();
    // Online matches.
    void multiplayer_onebuttonBluemodeKickHold();
    void multiplayer_onebuttonBluemodeKickRelease();
    void multiplayerBlue_twobuttonsmode1KickHold();
    void multiplayerBlue_twobuttonsmode1KickRelease();
    void multiplayerBlue_twobuttonsmode2KickHold();
    void multiplayerBlue_twobuttonsmode2KickRelease();
    void multiplayer_onebuttonRedmodeKickHold();
    void multiplayer_onebuttonRedmodeKickRelease();
    void multiplayerRed_twobuttonsmode1KickHold();
    void multiplayerRed_twobuttonsmode1KickRelease();
    void multiplayerRed_twobuttonsmode2KickHold();
    void multiplayerRed_twobuttonsmode2KickRelease();

private:
    bool guardA() const;  // offline always; online only while goals count and before the whistle
    bool guardB() const;  // only while goals count
    void hold(const char* player) const;
    void release(const char* player) const;
};

}  // namespace bp
