#pragma once
// The names of every stored settings key, in one place; the game reads and writes the store only
// through these. allKeys() lists them with their type and the value the game first gives them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bp::keys {

// Match, mode and match settings
inline constexpr std::string_view isMultiplayer_ = "isMultiplayer_";
inline constexpr std::string_view isThisTournamentMatch = "isThisTournamentMatch";
inline constexpr std::string_view currentSide = "currentSide";
inline constexpr std::string_view currentCam_ = "currentCam_";
inline constexpr std::string_view powerUpStatus_ = "powerUpStatus_";
inline constexpr std::string_view weatherStatus_ = "weatherStatus_";
// The CPU's level on the match settings panel: 0 normal, 1 easy, 2 hard.
inline constexpr std::string_view cpuLevelStatus_ = "cpuLevelStatus_";
inline constexpr std::string_view sira_customizePanel = "sira_customizePanel";

// Settings toggles
inline constexpr std::string_view firstStartStatus = "firstStartStatus";
inline constexpr std::string_view musicToggleStatus = "musicToggleStatus";
inline constexpr std::string_view effectToggleStatus = "effectToggleStatus";
inline constexpr std::string_view replaysToggleStatus = "replaysToggleStatus";
inline constexpr std::string_view twoButtonsToggleStatus = "twoButtonsToggleStatus";
inline constexpr std::string_view endlessToggleStatus = "endlessToggleStatus";

// Line-up, kits and outfits
inline constexpr std::string_view FirstLogin = "FirstLogin";
inline constexpr std::string_view sira_bluepivot = "sira_bluepivot";
inline constexpr std::string_view sira_blueguard = "sira_blueguard";
inline constexpr std::string_view sira_redpivot = "sira_redpivot";
inline constexpr std::string_view sira_redguard = "sira_redguard";
inline constexpr std::string_view sira_bluepivot2 = "sira_bluepivot2";
inline constexpr std::string_view sira_blueguard2 = "sira_blueguard2";
inline constexpr std::string_view sira_redpivot2 = "sira_redpivot2";
inline constexpr std::string_view sira_redguard2 = "sira_redguard2";
inline constexpr std::string_view red1hair = "red1hair";
inline constexpr std::string_view red1shirt = "red1shirt";
inline constexpr std::string_view red1shoes = "red1shoes";
inline constexpr std::string_view blue1hair = "blue1hair";
inline constexpr std::string_view blue1shirt = "blue1shirt";
inline constexpr std::string_view blue1shoes = "blue1shoes";

// Kit locks: "formalarLockStatus" + role + kit index, 0 owned, 1 locked.
inline constexpr std::string_view formalarLockStatusPrefix = "formalarLockStatus";
inline constexpr std::string_view roleBluePivot = "BluePivot";
inline constexpr std::string_view roleBlueGuard = "BlueGuard";
inline constexpr std::string_view roleRedPivot = "RedPivot";
inline constexpr std::string_view roleRedGuard = "RedGuard";
inline constexpr std::array<std::string_view, 4> kitRoles = {roleBluePivot, roleBlueGuard,
                                                             roleRedPivot, roleRedGuard};
inline constexpr int kitCount = 40;
std::string formalarLockStatus(std::string_view role, int index);

// Gold
inline constexpr std::string_view currentGold_ = "currentGold_";
inline constexpr std::string_view firstOpenforDailyRew = "firstOpenforDailyRew";
// The daily reward calendar: the local day of the last claim (one up, 0 never), the gold claimed
// and not yet credited, and the day's amount (a setting; 0 means the game's default).
inline constexpr std::string_view dailyRewardLastDay = "dailyRewardLastDay";
inline constexpr std::string_view dailyRewardOwed = "dailyRewardOwed";
inline constexpr std::string_view dailyRewardAmount = "dailyRewardAmount";

// Tournament
inline constexpr std::string_view is_in_tournament = "is_in_tournament";
inline constexpr std::string_view whichTournament = "whichTournament";
inline constexpr std::string_view CountrySelected = "CountrySelected";
inline constexpr std::string_view currentCountry = "currentCountry";
inline constexpr std::string_view currentCountry_id = "currentCountry_id";
inline constexpr std::string_view oppCountry_id1 = "oppCountry_id1";
inline constexpr std::string_view oppCountry_id2 = "oppCountry_id2";
inline constexpr std::string_view oppCountry_id3 = "oppCountry_id3";
inline constexpr std::string_view sagAltKazanan = "sagAltKazanan";
inline constexpr std::string_view turnuvaReadymatch1Start = "turnuvaReadymatch1Start";
inline constexpr std::string_view turnuvaReadymatch2Start = "turnuvaReadymatch2Start";
inline constexpr std::string_view tournamentMatchStatus = "tournamentMatchStatus";
inline constexpr std::string_view tournament_firstMatch_Status = "tournament_firstMatch_Status";
inline constexpr std::string_view tournament_secondMatch_Status = "tournament_secondMatch_Status";
inline constexpr std::string_view tournament_1completed_1time = "tournament_1completed_1time";
inline constexpr std::string_view tournament_2completed_1time = "tournament_2completed_1time";

// Online identity and account
inline constexpr std::string_view netStatus_ = "netStatus_";
inline constexpr std::string_view firstTimeOpen = "firstTimeOpen";
inline constexpr std::string_view phone_id = "phone_id";
inline constexpr std::string_view currentHash = "currentHash";
inline constexpr std::string_view alreadyRegisteredAsUser = "alreadyRegisteredAsUser";
inline constexpr std::string_view myUserID = "myUserID";
inline constexpr std::string_view myRUserID = "myRUserID";
inline constexpr std::string_view myUserNickName = "myUserNickName";
inline constexpr std::string_view myCurrentMultiplayerScore = "myCurrentMultiplayerScore";

// Online matches
inline constexpr std::string_view lastJoinedRoomId = "lastJoinedRoomId";
inline constexpr std::string_view WhichOppFound_ = "WhichOppFound_";

// World cup league
inline constexpr std::string_view isInTheCup = "isInTheCup";
inline constexpr std::string_view firstTimeChoose = "firstTimeChoose";
inline constexpr std::string_view currentCountryIOC = "currentCountryIOC";
inline constexpr std::string_view sessionID = "sessionID";

// Ads, rewards and cross-promotion
inline constexpr std::string_view isThisDailyReward2xGainer = "isThisDailyReward2xGainer";
inline constexpr std::string_view isThisTimedReward2xGainer = "isThisTimedReward2xGainer";
inline constexpr std::string_view isThisReward_50PlusGold = "isThisReward_50PlusGold";
inline constexpr std::string_view adsShowd = "adsShowd";

enum class KeyType { Int, String };

struct KeyInfo {
  std::string name;
  KeyType type;
  // What the game writes first (at the first start or every launch); a key is read as 0 or ""
  // until then, and forever if the game never writes it first.
  int32_t firstInt = 0;
  std::string_view firstString;
};

// Every key, the 160 kit locks included, in the order of the list above.
const std::vector<KeyInfo>& allKeys();

}  // namespace bp::keys
