#include "monetisation/ads_manager.h"

namespace bp {

// To be built with the ads: load and show the video through the ad player. For now the requests
// are only counted.
void adsManager::requestIntAd() { ++requestCount; }
void adsManager::showIntAd() { ++showCount; }

}  // namespace bp
