// The main menu's controller on "MainMenuButtonsPanel": the mode buttons and the road from the
// line-up through the match settings to a running match, the cup screen's entrance, the daily
// reward's claim, the kick-off hint arrows and the spinning coins.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <string>
#include <vector>

namespace bp {

class MainScript;

class MainMenuScript : public BehaviourOf<MainMenuScript> {
public:
    Object* blueCustPanel = nullptr;  // the line-up panel
    Object* goldSpriteObj = nullptr;  // the seven spinning coins of the menus
    Object* goldSpriteObj2 = nullptr;
    Object* goldSpriteObj3 = nullptr;
    Object* goldSpriteObj4 = nullptr;
    Object* goldSpriteObj5 = nullptr;
    Object* goldSpriteObj6 = nullptr;
    Object* goldSpriteObj7 = nullptr;
    Object* _1playerStartButton = nullptr;
    Object* _2playersStartButton = nullptr;
    Object* tournamentPanel = nullptr;
    Object* Canvas = nullptr;  // the daily-reward canvas (a panel: its alpha and touchability)
    Object* dailyrewLabelAmounthtext1 = nullptr;
    Object* dailyrewLabelAmounthtext2 = nullptr;
    MainScript* m = nullptr;
    bool startMatchButtonSpamFlag = true;
    bool readyToGoButtonSpamFlag = true;

    void created() override;

    // Mode buttons.
    void onePlayerStart();
    void twoPlayerStart();
    void cpuvscpuPlayerStart();
    void penaltyMode();
    void playerTournamentMode();
    void closeTournamentModeScreen();
    void turnToMainMenu();
    // Line-up and match settings.
    void readyToGoMatchSettingsScreen();
    void StartAfterMatchSettings();
    // What the start button launches, in the scene built afresh for the match (or in place).
    void launchFromMenu();
    // Match start.
    void onePlayergo();
    void twoPlayersgo();
    void cpuvscpuPlayersgo();
    // Kick-off hints.
    void arrowActivatorTrig(int team);
    void arrowActivatorStop();
    // Daily reward.
    void dailyAc();
    void closeDailyFull();
    Routine claimclaim(int GoldAmounth);

    Routine goldSpriteTurner();

    // Screens still to come say so when their buttons are pressed, rather than doing nothing.
    void onlineNotOpenYet();
    void worldCupNotOpenYet();
    void videosNotAvailableYet();
    void replaysNotAvailableYet();
    // A short line at the foot of the menus; `seconds` on screen.
    void notice(const std::string& text, double seconds = 2.5);

    void start() override;
    void update() override;

private:
    void openBothSidesLineup();
    Routine arrowActivator(int team);
    Routine readyToGoMatchSettingsScreenSpamFlagNum();
    Routine StartAfterMatchSettingsSpamFlagNum();
    Routine panelDeaktif(ObjectRef g);  // wait 0.1 s, then deactivate g
    std::vector<Object*> coins() const;
    Routine noticeFade(double seconds);
};

}  // namespace bp
