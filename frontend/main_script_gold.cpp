// The match controller's gold operations that the match calls. To be built with the gold wallet;
// empty for now.
#include "match/main_script.h"

namespace bp {

void MainScript::dailyRewPanelOpen() {}

Routine MainScript::gainGoldAnim(int amounth) {
    (void)amounth;
    co_return;
}

}  // namespace bp
