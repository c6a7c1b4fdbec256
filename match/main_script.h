// The match controller on "MainObj": start-up, kick-offs, goals and outs behind their guards, the
// end of a match, pause, rematch and the way back to the menu; the hub whose flags everyone reads.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

#include <functional>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

namespace bp {

class powerUps_;
class DailyRewards;

class MainScript : public BehaviourOf<MainScript> {
public:
    // ---- Match spine, in the order the match's data is laid out -------------------------------
    Object* bigkonfetiObj = nullptr;      // large confetti burst template
    float _timeScale = 1.f;               // the normal global time scale (scene)
    int blueTeamScore = 0;
    int redTeamScore = 0;
    int goalThreshold = 3;                // 3, or 500 in an endless match
    bool blueAttacking = false;           // which side has the kick-off; both false in the menu
    bool redttacking = false;
    bool _1player = false;                // running mode, set by the mode launchers
    bool _2players = false;
    bool _penaltymode = false;
    bool _cpuvscpumode = false;
    bool replayMode = false;              // goal-replay button wanted
    bool oneButtonMode = false;           // one kick button per side
    bool endlessMode = false;
    bool canGoal = true;                  // false for 5 s after each goal
    bool canAutTrig = true;               // false for 3.6 s after each out
    bool gameEndFlag = false;             // the match is over; no goal counts
    bool cpuMode = false;                 // the CPU drives at least one side
    bool macBittimi = false;              // the final whistle has blown
    bool kickFlagEnable = true;           // kick-hit effect rate limiters (0.75 s)
    bool kickFriendFlagEnable = true;
    bool clipCastButtonOnRight = true;    // where the replay button leaves next
    bool stoppedFlag = false;             // paused
    bool goalWidgetEnable = false;        // a goal celebration is on screen
    bool powerUps = false;                // power-ups spawn in this match
    std::string weatherStatus_;           // "rain", "snow" or ""
    bool canClickBack = true;             // the pause and back buttons take presses
    bool sira_Red = false;                // red has the current kick-off
    Object* _Top = nullptr;               // the ball, "SoccerBall"
    Object* settingsPanel = nullptr;
    Object* endgamePanel = nullptr;       // "EndGamePanel"
    Object* ingamePanel = nullptr;        // "InGamePanel" (pause)
    Object* GoalPanelObj = nullptr;       // "GoalPanel"
    Object* AutPanelObj = nullptr;        // "AutPanel"
    Object* cam1_ = nullptr;
    Object* cam2_ = nullptr;
    Object* cam3_ = nullptr;
    Object* soundSources_ = nullptr;      // listeners and sources; follows the active camera
    Object* clipcastPanel = nullptr;      // holds "replayButton"
    Object* MainMenuButtonsPanel_ = nullptr;
    Object* rainObj = nullptr;
    Object* snowObj = nullptr;
    Object* hitSmokeObj = nullptr;        // kick-hit smoke template
    std::vector<Object*> blueScoreStatusLabel;  // every label that shows a side's score
    std::vector<Object*> redScoreStatusLabel;
    std::vector<Object*> controlButtons;  // the ten kick-button panels, by mode index
    Curve easeCurveIn;                    // slides into view
    Curve easeCurveOut;                   // slides out of view
    powerUps_* u = nullptr;               // the ball's power-up controller, found at start-up

    // ---- Settings, back key and quitting -------------------------------------------------------
    bool escapeButtonStatusEnabled = true;
    bool netProblemDetectFlag = false;
    bool escCanClickable = true;
    bool quitFlag = false;
    bool settingsOpenFlag = false;
    bool areyousureexitPanel = false;
    Object* quitPanelObj = nullptr;
    Object* areyousureexitPanelObj = nullptr;
    std::vector<Object*> backButtons;     // the in-match back and pause buttons
    Object* clipcastOpenButtonMainMenu = nullptr;
    // Open flags of panels the back key closes, owned by the screens that open them.
    bool firstRegistertoMultiplayer = false;
    bool areYouSureWatchAds = false;
    bool youcantrestartFlag = false;
    bool tournamentSureQuitFlag = false;
    bool inNeedCompleteAmateur = false;
    bool inNeedCompleteSenior = false;
    bool inFixtureOpenFlag = false;
    bool inSelectCountryOpenFlag = false;
    bool tournamentOpenFlag = false;

    // ---- Gold wallet and prizes ----------------------------------------------------------------
    Object* endGameWinSprite1 = nullptr;  // coins of the single-player win
    Object* endGameWinSprite2 = nullptr;
    Object* endGameWinSprite3 = nullptr;
    Object* endGameMultiWinSprite1 = nullptr;  // coins of an online result
    Object* endGameMultiWinSprite2 = nullptr;
    Object* endGameMultiWinSprite3 = nullptr;
    Object* dailygoldSpriteWin = nullptr;  // coins of the daily reward
    Object* dailygoldSpriteWin2 = nullptr;
    Object* dailygoldSpriteWin3 = nullptr;
    Object* rewAfterAfter1 = nullptr;  // coins of the tournament's after-match reward
    Object* rewAfterAfter2 = nullptr;
    Object* rewAfterAfter3 = nullptr;
    Object* tournamentgoldSpriteWin = nullptr;  // the coin of a fixture reward
    Object* clickGoldPanel = nullptr;           // get more gold
    Object* insuffPanel = nullptr;              // tournament fee not covered
    Object* insuffGoldinFormPanel = nullptr;    // kit price not covered
    Object* dailyRewPanel = nullptr;
    Object* dailyRewPanelCanvas = nullptr;
    bool inClickGoldOpenFlag = false;
    bool insufficientGoldOpenFlag = false;
    bool insufficientGoldFormOpenFlag = false;
    bool canClaimGold = true;
    std::vector<Object*> dummiesForMPEnd;  // the end-of-online-match models (four)
    std::shared_ptr<DailyRewards> dailyRewards;  // the calendar, made at start
    int dailyRewardDefaultGold = 100;           // the day's amount unless the store sets one
    std::vector<Object*> arrowIcons;       // kick-off hint arrows: 0, 1 red's buttons, 2, 3 blue's
    Object* cup1 = nullptr;                // the cup screen's three cups, levels 1 to 3
    Object* cup2 = nullptr;
    Object* cup3 = nullptr;

    // ---- Fields of the menu, gold, tournament, online and ads screens the match touches --------
    Object* takenObj = nullptr;           // power-up pickup burst template
    Object* OnlinePanel = nullptr;
    bool redCostimizeEnable = false;
    bool blueCostimizeEnable = false;
    bool matchSettingsEnable = false;
    bool leaderBoardFullFlag = false;
    bool multiRematchRequestFlag = false;
    bool multiplayerOpenFlag = false;
    bool connectionErrorOpenFlag = false;
    bool firstconnectionErrorOpenFlag = false;
    bool joinRoomFlag = false;
    bool inBigLeaderBoardFlag = false;
    bool serverErrorOccurred = false;
    bool multiRematchSpamFlag = true;
    bool mpRoomEnterSpamFlag = true;
    bool dailyRewardOpenFlag = false;
    bool dailyRewardcanClosable = true;

    // ---- Hooks ---------------------------------------------------------------------------------
    void created() override;
    void start() override;
    void update() override;

    // ---- Match spine ---------------------------------------------------------------------------
    void matchSettingsInitialize();
    void newRound();
    void nextRoundforBlue();
    void nextRoundforRed();
    void playersReset();
    Routine topResetforBlue();
    Routine topResetforRed();
    Routine blueGoal_InFunction();
    Routine redGoal_InFunction();
    Routine blueAut_InFunction();
    Routine redAut_InFunction();
    void goalFlagChangerTrigger();
    void autFlagChangerTrigger();
    void kickFlagFuncChanger();
    void kickFriendFlagFuncChanger();
    void KonfetiPatlat();
    Routine gameAndAdsinComing();
    Routine gameAndAdsinComingEndless();
    void CheckCam();
    void ChangeCam();
    Routine panelDeaktif(ObjectRef g);  // wait 0.3 s, then deactivate g
    Routine panelDeaktifUnlessOpen(ObjectRef g);  // the same, unless the settings were opened
    // Guard routines behind the triggers above.
    Routine goalFlagChanger();
    Routine autFlagChanger();
    Routine kickFlagNumChanger();
    Routine kickFriendNumChanger();
    Routine startInit();
    Routine playersResetNum();

    // ---- Kick-button panels (index in controlButtons) ------------------------------------------
    void oneplayer_onebuttonIn();
    void oneplayer_onebuttonOut();
    void twoplayers_onebuttonIn();
    void twoplayers_onebuttonOut();
    void oneplayer_twobuttonsIn();
    void oneplayer_twobuttonsOut();
    void twoplayers_twobuttonsIn();
    void twoplayers_twobuttonsOut();
    void penaltyMode_oneButtonIn();
    void penaltyMode_oneButtonOut();
    void multiplayer_red_onebuttonIn();
    void multiplayer_red_onebuttonOut();
    void multiplayer_red_twobuttonsIn();
    void multiplayer_red_twobuttonsOut();
    void multiplayer_blue_onebuttonIn();
    void multiplayer_blue_onebuttonOut();
    void multiplayer_blue_twobuttonsIn();
    void multiplayer_blue_twobuttonsOut();
    void cpuvscpuIn();
    void cpuvscpuOut();
    void allControlPanelsOut();  // the ...Out of all ten

    // ---- End of match, pause, rematch and return to the menu -----------------------------------
    void blueWins_InFunction();
    void redWins_InFunction();
    void whoWins_OutFunction();
    void whoWins_OutFunctionforRematch();
    void rematchButtonFunction_EndGame();
    void rematchButtonFunction_InGame();
    void stopFunction();
    void contiuneFunction();
    void returnMenuinGame();
    void returnMenuinGameAfterTournamentEnds();
    void backMenuafterWinGameButtonFunc();
    void returnMenu_inGameWidgetsOutFunction();
    void resetAllVariablesForQuit();

    // ---- Settings, back key and quitting (the share the match calls) ---------------------------
    void backButtonOutFunction();
    void backButtonInFunction();
    void areyousureexitButtonIn();
    void areyousureexitButtonOut();
    void backKeyDispatch();  // the per-frame back-key handling
    // One frame of the back key: the first row whose panel is open takes it (the line-up row
    // also takes the Y key as ready).
    void backKeyAction(bool backDown, bool yDown);
    struct BackRow {
        std::function<bool(const MainScript&)> holds;
        std::function<void(MainScript&)> act;
        std::string log;
    };
    static const std::vector<BackRow>& backKeyRows();  // in priority order
    static constexpr size_t kLineupRow = 13;
    void pauseOrResume();
    void quitCountdownOrQuit();
    void settingsMenuIn();
    void settingsMenuOut();
    void musicToggleFunction();
    void effectToggleFunction();
    void replaysToggleFunction();
    void twoButtonsToggleFunction();
    void endlessToggleFunction();
    void escapeButtonStatusEnable();
    void escapeButtonStatusDisable();
    void quitBackFunction();
    Routine quitFunction();
    void faceShare();
    void backButtonforMatchStartPanel();

    // ---- Tournament, gold and online operations the match calls --------------------------------
    void tournamentCheck();
    void redWinsTournament_InFunction();
    void blueWinsTournament_InFunction();
    void youCantRestartOpen();
    void tournamentSureQuitOpen();
    void FixturClose();
    void youCantRestartClose();
    void tournamentSureQuitClose();
    void amateurNeedClose();
    void seniorNeedClose();
    void chooseCountryClose();

    // ---- Gold wallet and prizes ----------------------------------------------------------------
    Routine gainGoldAnim(int amounth);
    Routine gainGoldAnimMultiEnds(int amounth);
    Routine gainGoldAnimTournament(int amounth);
    Routine gainGoldAnimDailyRew(int amounth);
    Routine gainGoldAnimAfterTournamentMatch(int amounth);
    Routine canClaimGoldStatusChanger();
    void inGoldPanelOpen();
    void inGoldPanelClose();
    void insuffGoldOpen();
    void insuffGoldClose();
    void insuffGold_formOpen();
    void insuffGold_formClose();
    void dailyRewPanelOpen();
    void dailyRewPanelClose();
    void refreshGoldLabels();           // every gold label shows the stored balance
    void dailyClaim();                  // the daily panel's claim button
    void refreshDailyPanel();           // the day's amount and whether it can be claimed
    void payOwedDailyReward();          // a claim a crash kept from the wallet is paid at start

    // ---- Ads: the offer of a video for gold, its show and the gold it pays ---------------------
    // (monetisation/main_script_ads.cpp; the open flag areYouSureWatchAds sits with the back key's)
    Object* areYouSureWatchAdsPanel = nullptr;  // "WATCH A VIDEO?" over the gold panels
    static constexpr int kVideoGold = 120;      // what every video watched to the end pays
    void areYouSureWatchVideoOpen();
    void areYouSureWatchVideoClose();
    void admVidShow();
    void video_reklam_izle();
    void admVidRequest();
    void requestVideoAdsFunc();
    Routine requestVideoAds();  // waits a frame; the video itself is loaded between matches
    void scclaimgold();
    Routine SuccessVideo_ClaimGold();

    // ---- Online screens the back key closes -----------------------------------------------------
    void firstRegisterClose();
    void leaderBoardFullMenuOut();
    void RematchRequestMenuOut();
    void MuliplayerMenuOut();
    void connectionErrorFirstOut();
    void firstconnectionErrorFirstOut();
    void serverErrorOccurredFirstOut();
    void openRoomsButtonOut();
    void openBigLeaderBoardButtonOut();
    void MultiEnds_InFunction(int winnerTeam);

    // ---- Online screens: the server client's panels, the lobby and the online end of match -----
    // (operations in online/main_script_online.cpp)
    Object* networkErrorPanelObj = nullptr;         // "networkErrorPanel"
    Object* firstnetworkErrorPanelObj = nullptr;    // "firstnetworkErrorPanel"
    Object* ServerErrorOccurredObj = nullptr;       // "ServerErrorOccurred"
    Object* firstRegisterScreenPanel = nullptr;     // the register screen's root
    Object* leaderBoardFullPanel = nullptr;         // "LeaderBoardFull"
    Object* MuliplayerMenuPanel = nullptr;          // "MultiplayerPanel", the online menu
    Object* joinRoomPanelObj = nullptr;             // "joinRoomPanel"
    Object* startingMultiplayerMatchObj = nullptr;  // "startingMultiplayerMatch", the search
    Object* netProblemDetectedPanel = nullptr;      // "netProblemDetected"
    Object* MultiRematchRequestPanel = nullptr;     // "RematchRequestPanel"
    Object* MultiEndGamePanel = nullptr;            // "MultiEndGamePanel"
    bool inMultiOppSearching = false;
    void connectionErrorFirstIn();
    void firstconnectionErrorFirstIn();
    void serverErrorOccurredFirstIn();
    void firstRegisterOpen();
    void leaderBoardFullMenuIn();
    void MuliplayerMenuIn();
    void openRoomsButtonIn();
    void openRoomsButtonOutMulti();
    void openStartMatchButtonIn();
    void openStartMatchButtonOut();
    void openBigLeaderBoardButtonIn();
    void findMatchRoom1();
    void MultiGoNextMatch();
    void MultiEnds_OutFunction();
    void quitInMultiplayerGame();
    void RematchRequestMenuIn();
    void netProblemMenuIn();
    void netProblemMenuOut();
    // After "You have been disconnected from server.": the match is given up as lost (the
    // forfeit is kept until the server hears it), time runs again and the menu comes back.
    void netProblemBackToMenu();
    // The online menu's way out, back to the main menu.
    void onlineBackToMainMenu();
    // A kick nudge outside online matches: one press of the one-button kicks after a short while.
    void fakeBotJumperAfterSingle();
    Routine fakeBotJumperAfterSingleNum();

    // ---- Tournament: cup levels, country chooser, fixture bracket, results and rewards ---------
    // (the operations the match calls are declared with the match's share above)
    std::vector<std::string> countriesIOC;  // the 16 country codes: chooser buttons and flag frames
    std::vector<Object*> cflag_rows;        // the bracket's four flag rows: player, opponent, others
    Object* countrypickPanel = nullptr;
    Object* fixturPanel = nullptr;
    Object* fiksturStartbuttonMatch1 = nullptr;  // starts the semi-final
    Object* fiksturStartbuttonMatch2 = nullptr;  // starts the final
    Object* getRewardButton = nullptr;           // the fixture's reward claim
    Object* fiksturbackButton = nullptr;
    Object* champLabel = nullptr;
    Object* runnerupLabel = nullptr;
    Object* fixCupSprite = nullptr;
    Object* getRewardText = nullptr;  // the amount the fixture's claim pays
    Object* getRewardText_afterEndTournament = nullptr;
    Object* getRewardText_afterEndTournamentSecLoss = nullptr;
    Object* getRewardText_afterEndTournamentFirstLoss = nullptr;
    Object* afterrewCount1 = nullptr;  // amounts of the three after-match claims
    Object* afterrewCount2 = nullptr;
    Object* afterrewCount3 = nullptr;
    Object* startSecondMatchAfterFirstWininTournament = nullptr;  // after-match controls
    Object* backMenuButtonAfterWin = nullptr;
    Object* getRewardAfterFirstLoseinTournament = nullptr;
    Object* getRewardAfterSecondWininTournament = nullptr;
    Object* getRewardAfterSecondLoseinTournament = nullptr;
    std::vector<Object*> inProgressTournament;  // markers: cups 1 to 3, then the menu's button
    Object* needAmateurPanel = nullptr;
    Object* needSeniorPanel = nullptr;
    Object* youcantrestartPanel = nullptr;
    Object* tournamentSurePanel = nullptr;

    void tournament_1();
    void tournament_2();
    void tournament_3();
    void chooseCountryOpen();
    void pickCountry(Object* c_ioc);  // the tapped country button, named by its code
    void FixturStarting();
    void FixturOpen();
    void fixturBack();
    void fiksturbackbuttonOpen();
    void fiksturbackbuttonClose();
    void fiksturstartmatch1();
    void fiksturstartmatch2();
    Routine startNumeratorFor1();
    Routine startNumeratorFor2();
    Routine flagMove1UpLeft(ObjectRef row);
    Routine flagMove1UpRight(ObjectRef row);
    Routine flagMove1UpLeftWinFirst(ObjectRef row);
    Routine flagMove1UpRightWinFirst(ObjectRef row);
    Routine flagMoveWin1(ObjectRef row);
    Routine flagMoveWin2(ObjectRef row);
    Routine flagMoveWin3(ObjectRef row);
    Routine flagMoveWin4(ObjectRef row);
    void getRewardClaimTournament();
    void getRewardAfterFirstLose();
    void getRewardAfterSecondWin();
    void getRewardAfterSecondLose();
    void startSecondMatchAfterFirstWin();
    Routine successendTournament();
    Routine succTourAfterLossSec();
    Routine succTourAfterWinFirst();
    void amateurNeedOpen();
    void seniorNeedOpen();
    void tournamentSureQuitCloseLEAVEGAME();
    void startFlagRoutine(const std::string& name, int row);  // a flag routine on a bracket row

private:
    bool firstLaunch_ = false;
    void showControlPanel(int index);
    void hideControlPanel(int index);
    void showScore(const std::vector<Object*>& labels, int score);
    Routine goalRoutine(bool blueScored);
    Routine autRoutine(bool blueGetsKickOff);
    Routine topReset(bool red);
    void winsIn(const char* spriteName);
    Routine coinFlight(std::vector<ObjectRef> coins, int amounth, double firstWait, glm::vec3 from,
                       bool secondSound, bool daily);
    Routine dailyRewShown();
    void hideModels(bool hide);
};

}  // namespace bp
