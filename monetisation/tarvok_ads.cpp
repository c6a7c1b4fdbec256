#include "monetisation/tarvok_ads.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "monetisation/ad_network.h"
#include "monetisation/ad_settings.h"

namespace bp {

namespace {
MainScript* mainScript(Scene& s) {
    Object* o = s.findAny("MainObj");
    return o ? o->get<MainScript>() : nullptr;
}
// A match started before the check (straight from the command line) is not the menu.
bool matchRunning(const MainScript& m) { return m._1player || m._2players || m._penaltymode || m._cpuvscpumode; }
}  // namespace

void tarvok_ads::start() { startRoutine("adChecker", adChecker()); }

Routine tarvok_ads::adChecker() {
    co_await WaitForSeconds(0.3);
    SettingsStore* st = engine().store;
    MainScript* m = mainScript(scene());
    if (!st || !m) co_return;
    if (st->getInt(keys::adsShowd) == 0 && !m->dailyRewardOpenFlag && !matchRunning(*m))
        startRoutine("Show_Ads_LandScape", Show_Ads_LandScape());
}

void tarvok_ads::getAllAdsData() { startRoutine("Show_Ads_LandScape", Show_Ads_LandScape()); }

Routine tarvok_ads::Show_Ads_LandScape() {
    reklamAc();
    co_await NextFrame{};
}

void tarvok_ads::reklamAc() {
    if (!AdsUnitInGamePanel) return;
    stopRoutine("panelOff");
    AdsUnitInGamePanel->setActive(true);
    tweenAlpha(*AdsUnitInGamePanel, 1.f, 0.75);
    if (open_) return;
    open_ = true;
    // The panel covers the menu, so the back key is its own while it is up.
    if (MainScript* m = mainScript(scene())) {
        backKeyWas_ = m->escapeButtonStatusEnabled;
        m->escapeButtonStatusDisable();
    }
}

void tarvok_ads::update() {
    // A video over the panel has the back key to itself.
    if (open_ && Input::backPressed() && !adNetwork().isShowing()) reklamKapa();
}

void tarvok_ads::reklamKapa() {
    if (SettingsStore* st = engine().store) st->setInt(keys::adsShowd, 0);
    if (AdsUnitInGamePanel) tweenAlpha(*AdsUnitInGamePanel, 0.f, 0.25);
    stopRoutine("panelOff");
    startRoutine("panelOff", panelOff());
    if (!open_) return;
    open_ = false;
    if (MainScript* m = mainScript(scene()))
        if (backKeyWas_) m->escapeButtonStatusEnable();
}

Routine tarvok_ads::panelOff() {
    co_await WaitForSeconds(0.25);
    if (AdsUnitInGamePanel) AdsUnitInGamePanel->setActive(false);
}

void tarvok_ads::linkOpeningOnStore() {
    // A second tap while the panel fades away would open the page twice.
    if (!open_) return;
    const std::string link = storeLinkOf(adSettings().promotedStoreId);
    if (engine().openUrl) engine().openUrl(link);
    log::line("link aciliyor");
    log::line(adsStoreURL);
    reklamKapa();
}

}  // namespace bp
