// The world-cup league client: 48 national teams on the game server, the player's country, its
// current match, a top-10 list and a table that take turns on the panel, joining and leaving.
// Its requests are plain GETs (and one form POST) with JSON arrays read by position: no token,
// no retries, and a reply that is short or broken simply stops filling the panel.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <array>
#include <string>
#include <vector>

namespace bp {

class globalWorldCup : public BehaviourOf<globalWorldCup> {
public:
    bool refreshClick = true;
    Object* joinToCupButton = nullptr;
    Object* leaveToCupButton = nullptr;
    Object* refreshButton = nullptr;
    Object* top10List = nullptr;
    Object* yourStatusBar = nullptr;
    Object* worldCupMainPanel = nullptr;
    Object* chooseCountryPanel = nullptr;
    Object* yourCountryButton = nullptr;
    Object* currentMatchMenuWidget = nullptr;
    Object* currentCountryFlag = nullptr;
    Object* opponentCountryFlag = nullptr;
    Object* currentCountryName = nullptr;
    Object* opponentCountryName = nullptr;
    Object* currentMatchTimeonMenu = nullptr;
    Object* menuEndessToggleButton = nullptr;
    Object* featuresWidget = nullptr;
    Object* fullFixtureWidget = nullptr;  // has the labels "Table" and "Points"
    std::array<std::array<Object*, 8>, 6> countryButtons{};  // countryButtons1 ... countryButtons6
    std::vector<std::string> countriesIOC;
    std::vector<std::string> scoreBoardCountryNames;
    std::vector<std::string> scoreBoardCountryScores;
    std::vector<std::string> todayFixtureMyTeam;
    std::vector<std::string> todayFixtureMyOpponents;
    std::vector<std::string> todayFixtureMyMatchTimes;
    std::vector<std::string> currentMatchInfo = std::vector<std::string>(3);

    void start() override;

    void openWorldCupPanel();
    void closeWorldCupPanel();
    void chooseCountryPanelOpen();
    void chooseCountryPanelClose();
    void chooseCountry(std::string koko);
    void joinLeague(std::string countryIOC);
    void joinToCup();
    void leaveToCup();
    void refreshAllLists();
    void getAllData();
    void sendScore(int cpuScore, int yourScore);
    std::string getOpponentTeam() const { return currentMatchInfo[0]; }
    std::string getCurrentTeam() const { return currentMatchInfo[1]; }
    std::string getCurrentMatchTime() const { return currentMatchInfo[2]; }

    // Requests started since the scene started, for tests.
    int requestsSent = 0;

private:
    std::string url(const std::string& pathAndQuery) const;
    Routine getCountries();
    Routine getLeague();
    Routine getStartMatch();
    Routine getCurrentMatch(std::string team);
    Routine getFixtures(std::string team);
    Routine postScore(std::string team, std::string score, std::string session);
    Routine widgetsInTurn();
    Routine refreshBack();
    void endlessOffAndLocked(bool locked);
    void setButton(Object* b, bool enabled, float alpha, double seconds);
};

}  // namespace bp
