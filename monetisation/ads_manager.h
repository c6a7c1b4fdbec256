// The between-match ad calls on "PluginDeposu". The match calls them already; the ad player
// behind them is still to be built.
#pragma once
#include "engine/core/behaviour.h"

namespace bp {

class adsManager : public BehaviourOf<adsManager> {
public:
    int requestCount = 0;  // loads asked for, so a headless run can report them
    int showCount = 0;     // shows asked for

    void requestIntAd();
    void showIntAd();
};

}  // namespace bp
