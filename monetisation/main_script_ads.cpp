// Stubs until the ad player is built.
#include "match/main_script.h"

namespace bp {

Routine MainScript::requestVideoAds() { co_return; }
void MainScript::requestVideoAdsFunc() { startRoutine("requestVideoAds", requestVideoAds()); }
void MainScript::areYouSureWatchVideoClose() { areYouSureWatchAds = false; }

}  // namespace bp
