/*
 * Builds the names of the kit lock keys and a table of the stored settings keys, each with its
 * type and first value. The lock keys are generated through the same function the line-up code
 * uses to read and write them, so table and store agree on spelling. The table is built on the
 * first call and then shared read-only.
 */
#include "foundation/settings_keys.h"

namespace bp::keys {

// The index is appended in decimal without padding or a range check, so role "BluePivot" and index
// 7 give "formalarLockStatusBluePivot7".
std::string formalarLockStatus(std::string_view role, int index) {
  std::string key(formalarLockStatusPrefix);
  key.append(role);
  key.append(std::to_string(index));
  return key;
}

const std::vector<KeyInfo>& allKeys() {
  // The static local is initialised once, even with several threads calling, so the returned
  // reference stays valid until program exit.
  static const std::vector<KeyInfo> table = [] {
    const auto I = [](std::string_view name, int32_t first = 0) {
      return KeyInfo{std::string(name), KeyType::Int, first, {}};
    };
    const auto S = [](std::string_view name) {
      return KeyInfo{std::string(name), KeyType::String, 0, {}};
    };
    std::vector<KeyInfo> t = {
        I(isMultiplayer_), I(isThisTournamentMatch), I(currentSide), I(currentCam_, 1),
        I(powerUpStatus_), I(weatherStatus_), I(cpuLevelStatus_), I(sira_customizePanel),

        I(firstStartStatus), I(musicToggleStatus), I(effectToggleStatus),
        I(replaysToggleStatus), I(twoButtonsToggleStatus, 1), I(endlessToggleStatus),

        I(FirstLogin), I(sira_bluepivot), I(sira_blueguard), I(sira_redpivot), I(sira_redguard),
        I(sira_bluepivot2), I(sira_blueguard2), I(sira_redpivot2), I(sira_redguard2),
        I(red1hair), I(red1shirt), I(red1shoes), I(blue1hair), I(blue1shirt), I(blue1shoes),
    };
    // Kit 0 starts owned (0) and kits 1 to 39 locked (1), the same values Customization::setupOnce
    // writes; change both together.
    for (std::string_view role : kitRoles) {
      for (int i = 0; i < kitCount; ++i) {
        t.push_back(KeyInfo{formalarLockStatus(role, i), KeyType::Int, i == 0 ? 0 : 1, {}});
      }
    }
    // Held apart so the generated lock keys land between the outfit and gold keys, as in the
    // header. The 150 gold matches kStartingGold in customization.cpp.
    const KeyInfo rest[] = {
        I(currentGold_, 150), I(firstOpenforDailyRew), I(dailyRewardLastDay), I(dailyRewardOwed), I(dailyRewardAmount),

        I(is_in_tournament), I(whichTournament), I(CountrySelected), S(currentCountry),
        I(currentCountry_id), I(oppCountry_id1), I(oppCountry_id2), I(oppCountry_id3),
        I(sagAltKazanan), I(turnuvaReadymatch1Start), I(turnuvaReadymatch2Start),
        I(tournamentMatchStatus), I(tournament_firstMatch_Status),
        I(tournament_secondMatch_Status), I(tournament_1completed_1time),
        I(tournament_2completed_1time),

        S(netStatus_), I(firstTimeOpen), S(phone_id), S(currentHash), I(alreadyRegisteredAsUser),
        S(myUserID), S(myRUserID), S(myUserNickName), S(myCurrentMultiplayerScore),

        S(lastJoinedRoomId), I(WhichOppFound_),

        I(isInTheCup), I(firstTimeChoose), S(currentCountryIOC), S(sessionID),

        I(isThisDailyReward2xGainer), I(isThisTimedReward2xGainer), I(isThisReward_50PlusGold),
        I(adsShowd),
    };
    t.insert(t.end(), std::begin(rest), std::end(rest));
    return t;
  }();
  return table;
}

}  // namespace bp::keys
