// The cross-promotion panel: a full-screen advert for another of our games that fades in over
// the menu when the game scene starts, unless the daily gift is showing. Its card opens the
// game's store page; its close control puts it away.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

#include <string>

namespace bp {

class tarvok_ads : public BehaviourOf<tarvok_ads> {
public:
    std::string adsStoreURL;                // only logged; empty unless the scene sets it
    Object* AdsUnitInGamePanel = nullptr;  // the promotion panel

    void start() override;
    void update() override;

    Routine adChecker();
    void reklamAc();
    void getAllAdsData();
    Routine Show_Ads_LandScape();
    void reklamKapa();
    void linkOpeningOnStore();

    bool isOpen() const { return open_; }

private:
    Routine panelOff();
    bool open_ = false;
    bool backKeyWas_ = true;
};

}  // namespace bp
