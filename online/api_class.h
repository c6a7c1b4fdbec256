// The game's client of its own web server, on "Online Root": the device identity and request
// token, the request routine every game-server request goes through, the online entry, the
// registration and login screens, the profile, season and leaderboards, the lobby with its rooms
// and opponent search, and the online side of a match's end. Other parts reach it by looking the
// object up by name. Requests never wait on the main thread: each is a timed routine polling a
// transfer once a frame.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class Customization;
class MainScript;

class ApiClass_ : public BehaviourOf<ApiClass_> {
public:
    using Json = nlohmann::json;

    // ---- Fields, in the order the client's data is laid out ------------------------------------
    int oppCount = 0;                      // candidates of the current search
    int selectedOpponentHomeArrayId = 0;   // the chosen one, an index into the three lists
    // Indexed together: entry i of each list is candidate i. At least 50 entries (scene).
    std::vector<std::string> opponentName = std::vector<std::string>(50);
    std::vector<std::string> opponentId = std::vector<std::string>(50);
    std::vector<std::string> opponentScores = std::vector<std::string>(50);
    Object* okButtonRed = nullptr;         // the register button, disabled and enabled
    Object* okButtonGreen = nullptr;
    Object* connectServerLabel = nullptr;  // "CONNECTING TO SERVER..." and "CONNECTED!"
    Object* connecttedServerLabel = nullptr;
    Object* nicknameField = nullptr;       // a TextInput
    Object* validBar = nullptr;            // the checking bar and its label
    Object* validLabel = nullptr;
    Object* whichSeason = nullptr;
    Object* howManyDaysLeft = nullptr;
    Object* myNick = nullptr;
    Object* myWinCount = nullptr;
    Object* myLossCount = nullptr;
    Object* myinfoPoint = nullptr;
    Object* myinfoRanking = nullptr;
    Object* LPage = nullptr;               // the full leaderboard's page
    std::array<Object*, 10> Lobjs{};       // its rows: rank, nickname, score, wins, losses
    std::array<Object*, 10> LNobjs{};
    std::array<Object*, 10> LSobjs{};
    std::array<Object*, 10> LWobjs{};
    std::array<Object*, 10> LLobjs{};
    Object* OnlineRootPanel = nullptr;
    Object* ConnectingToserverPanel = nullptr;
    Object* RegisterScreenPanel = nullptr;
    Object* LoggingScreenPanel = nullptr;
    Customization* c = nullptr;            // found on "MainObj" when the client is made
    Object* endDummyBlue1 = nullptr;       // the figures of the online end panel
    Object* endDummyBlue2 = nullptr;
    Object* endDummyRed1 = nullptr;
    Object* endDummyRed2 = nullptr;
    Object* ONLINECOUNT_1 = nullptr;       // "<n> Online" of each room
    Object* ONLINECOUNT_2 = nullptr;
    Object* ONLINECOUNT_3 = nullptr;
    int ONLINECOUNT_1int = 0;
    int ONLINECOUNT_2int = 0;
    int ONLINECOUNT_3int = 0;
    int lastPage = 0;                      // the leaderboard's page count
    int myCurrentlyRank = 0;               // from the last profile reply
    int myCurrentlyScore = 0;
    int currentPage = 0;                   // shown on the full leaderboard
    Object* netProblemDetectedLabel = nullptr;
    Object* netProblemDetectedCounter = nullptr;
    Object* netProblemResultLabel = nullptr;
    Object* netProblemDetectedBackButton = nullptr;
    bool spamFlag = true;                  // the register button may be pressed
    bool permissionFlag = true;            // a registration attempt may start
    bool doesRegisterRequired = false;     // this start made the device identity
    std::array<Object*, 7> nick_{};        // the small leaderboard
    std::array<Object*, 7> puan_{};
    Object* RematchRequestLabel = nullptr;
    Object* RematchRequestCounter = nullptr;
    Object* RematchResultLabel = nullptr;
    Object* RematchRequestBackButton = nullptr;
    Object* RematchRequestButton = nullptr;
    std::vector<Object*> dummiesForMP;     // the four figures of the search panel

    // The match id the server gave the running match's start (0: none given). Sent back with
    // the result when the server gives one, so a late result can never land on a newer match.
    int64_t currentMatchId = 0;
    // The kits the opponent found wears (keeper, striker), for the match launched from the search.
    int launchKits[2] = {0, 0};

    // ---- Hooks ---------------------------------------------------------------------------------
    void created() override;
    void start() override;
    void update() override;
    ~ApiClass_() override;

    // ---- Request layer -------------------------------------------------------------------------
    // One GET with up to three attempts; the parsed reply goes to the handler named `my_func`.
    // With a `replay` (base64url) it is instead the form POST that carries a match's replay.
    Routine getRequest(std::string url, float timer, bool failed, std::string my_func, int sayac,
                       std::string replay = {});
    static std::string ComputeHash(const std::string& s);
    // The request token of an identity: a window of md5(s) + md5(reversed s).
    static std::string tokenFor(const std::string& identity);
    // The game server's base address followed by the operation and its parameters (values
    // percent-encoded); empty when the game has no server.
    std::string gameUrl(std::string_view operation,
                        std::initializer_list<std::pair<std::string_view, std::string>> params) const;
    void send(std::string url, std::string handler);  // starts getRequest for a handler
    void startFake();                                 // the online entry
    void createDeviceIdentity();

    // ---- Registration and login ----------------------------------------------------------------
    Routine firstRegistrationForRegister(Json reply);
    Routine firstRegistrationForLogin(Json reply);
    Routine userNickNameRegistration(Json reply);
    void tryRegisterUsername();
    void regButtonEnabled();
    void regButtonDisabled();
    static bool nicknameAllowed(const std::string& text);
    Routine connectLabelChanger();
    Routine connectedLabelChanger();
    Routine connectServerCheck();
    Routine loginScreenChange();
    Routine loginScreenChangeDone();
    Routine spamFlagChange();
    Routine validUserNameTest();
    Routine checkingnum();
    Routine successRegisterEnd();

    // ---- Profile, season and leaderboards ------------------------------------------------------
    Routine leaderBoard(Json reply);
    Routine leaderBoard_2(Json reply);
    Routine FullleaderBoard(Json reply);
    Routine getMyInfo(Json reply);
    Routine getMyInfo_2(Json reply);
    Routine getSeasonInfo(Json reply);
    void LeaderBoardFullStart();
    void LeaderBoardFullStartNext();
    void LeaderBoardFullStartPrev();
    void updateLastInfoStatus();
    void requestBoardPage(int page, const char* handler);
    void requestProfile(const char* handler);

    // ---- Lobby and match start -----------------------------------------------------------------
    void getHourlyOnlineCount();
    Routine getHourlyOnlineCountNum_1(Json reply);
    Routine getHourlyOnlineCountNum_2(Json reply);
    Routine getHourlyOnlineCountNum_3(Json reply);
    void mpRoom_1();
    void mpRoom_2();
    void mpRoom_3();
    Routine getOpponentUsers(Json reply);
    void multiMatchStarting(int count);
    Routine startGameApi(Json reply);
    // The found match itself: the side's controls, the names and the kits; in the scene built
    // afresh for the match, or in place where there is none.
    void launchOnlineMatch();
    void resetAllData();
    Routine searchingPlayerText();
    Routine playerFoundText();
    Routine matchStartingText();
    // A start the server refused or never answered: the fee back, the flag down, the lobby again.
    void matchStartFailed(const std::string& why);
    void searchBackToLobby();  // the search panel's way back once a start has failed

    // ---- Online match end ----------------------------------------------------------------------
    void startnetworkControl();
    void stopnetworkControl();
    Routine networkControl();
    void netproblemDetected(float lastTimeScale, bool isMine);
    Routine netProblemDetectedNumMine(float lastTimeScale);
    void endGameFunction(int isnormal);
    Routine endGameApi(Json reply);
    void MultiRematchRequestIncoming();
    Routine MultiRematchRequestIncomingNum();
    void RematchRequestCanceledButton();
    Routine givePenaltyForLeavers(Json reply);
    // A result not yet acknowledged by the server is kept in the store and sent again once the
    // server answers; true while one is kept.
    bool resultPending() const;
    void deliverPendingResult();

private:
    using Handler = Routine (ApiClass_::*)(Json);
    static Handler handlerNamed(std::string_view name);
    void requestGaveUp(const std::string& handler);
    void room(int id);
    void openGame(const char* handler);
    void loginRequests();
    void showProfile(const Json& reply);
    void smallBoard(const Json& reply, bool logIt);
    Routine searchingAnimation(std::string step1, std::string step2, std::string step3, std::string step4,
                               std::string name);
    void keepAcrossSceneLoads();
    MainScript* mainScript() const;

    bool loginAfterResult_ = false;     // the profile waits for a kept result to be delivered
    bool deliveringResult_ = false;
    double nextDeliveryTry_ = 0;
    double deliveryWait_ = 5.0;         // seconds to the next try, doubled after each failure
    void deliveryFailed();
    std::string sentNickname_;          // the nickname of the registration under way
    bool matchStartPending_ = false;    // a match start was sent and has not launched a match
    int heldFee_ = 0;                   // the fee taken for the search under way
};

}  // namespace bp
