// The two ad calls the match and the menus make between matches, on "PluginDeposu": get the
// video ready, and show it. Both go to the rewarded video on "MainObj".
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
