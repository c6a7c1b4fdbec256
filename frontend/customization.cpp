// The line-up controller's life: its set-up at the first start (kit locks, starting gold), the
// line-up panel opening and closing, the match settings panel, and the random kits of the CPU
// and of online opponents. Tabs, browsing and buying are in customization_kits.cpp, the outfits
// in customization_outfits.cpp.
#include "frontend/customization.h"

#include "engine/core/engine.h"
#include "engine/log/log.h"
#include "engine/random/random.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/cpu_level.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"
#include "match/main_script_ui.h"

#include <charconv>
#include <climits>

namespace bp {

namespace {

SettingsStore& store() { return *engine().store; }

constexpr int kStartingGold = 150;
// Where the match settings panel rests while shown (its slide target in and out).
constexpr float kSettingsPanelY = 24.00032f;
constexpr double kSettingsPanelTime = 0.35;
constexpr double kLineupFadeTime = 0.2;

void show(Object* o, bool on) {
    if (o) o->setActive(on);
}

void setTexts(const std::vector<Object*>& labels, const std::string& text) {
    for (Object* l : labels) ms::setText(l, text);
}

const char* weatherName(int status) {
    switch (status) {
        case 0: return "NORMAL";
        case 1: return "RAIN";
        case 2: return "SNOW";
        default: return nullptr;
    }
}

}  // namespace

// ---- Creation and start -------------------------------------------------------------------------

void Customization::created() {
    m = object()->get<MainScript>();
    customizeRange = int(Blue_formalar.size());
    Red_formalar.clear();
    if (!Blue_formalar.empty()) {
        Red_formalar.push_back(Red_forma1);
        Red_formalar.insert(Red_formalar.end(), Blue_formalar.begin() + 1, Blue_formalar.end());
    }
    // Kit 0 is always owned, so its price is never read; a price that is not a number can never
    // be paid, rather than making the kit free.
    formaFiyatListesiGoldint.resize(formaFiyatListesiGold.size(), 0);
    for (size_t i = 1; i < formaFiyatListesiGold.size(); ++i) {
        const std::string& text = formaFiyatListesiGold[i];
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc() || end != text.data() + text.size() || value < 0) {
            log::line("Kit price is not a number: " + std::to_string(i) + " \"" + text + "\"");
            value = INT_MAX;
        }
        formaFiyatListesiGoldint[i] = value;
    }
}

void Customization::start() {
    setupOnce();
    loadCommittedFields();
    bluepivotStart();
    blueguardStart();
    redpivotStart();
    redguardStart();
    Object* models[4] = {dummybluepivot, dummyblueguard, dummyredpivot, dummyredguard};
    for (int i = 0; i < 4; ++i)
        if (models[i]) startDummyPositions[size_t(i)] = models[i]->position();
    if (m)
        for (size_t i = 0; i < m->dummiesForMPEnd.size() && i < 4; ++i)
            if (Object* d = m->dummiesForMPEnd[i]) startDummyPositions[i + 4] = d->position();
}

void Customization::setupOnce() {
    SettingsStore& st = store();
    showPowerUps(st.getInt(keys::powerUpStatus_));
    showWeather(st.getInt(keys::weatherStatus_));
    showCpuLevel(st.getInt(keys::cpuLevelStatus_));
    st.setInt(keys::sira_customizePanel, 0);

    std::array<bool, 40>* tables[4] = {&formalarLockStatusBluePivot, &formalarLockStatusBlueGuard,
                                       &formalarLockStatusRedPivot, &formalarLockStatusRedGuard};
    if (st.getInt(keys::FirstLogin) != 0) {
        for (int r = 0; r < 4; ++r)
            for (int i = 0; i < keys::kitCount; ++i)
                (*tables[r])[size_t(i)] = st.getInt(keys::formalarLockStatus(keys::kitRoles[size_t(r)], i)) != 0;
        if (m) m->refreshGoldLabels();
        return;
    }
    // The first start of the game: kit 0 owned, the rest locked, for every role; the tables in
    // memory say the same as the keys just written.
    for (int r = 0; r < 4; ++r)
        for (int i = 0; i < keys::kitCount; ++i) {
            st.setInt(keys::formalarLockStatus(keys::kitRoles[size_t(r)], i), i == 0 ? 0 : 1);
            (*tables[r])[size_t(i)] = i != 0;
        }
    st.setInt(keys::currentGold_, kStartingGold);
    if (m) m->refreshGoldLabels();
    st.setInt(keys::FirstLogin, 1);
}

void Customization::loadCommittedFields() {
    SettingsStore& st = store();
    sira_bluepivot = st.getInt(keys::sira_bluepivot);
    sira_blueguard = st.getInt(keys::sira_blueguard);
    sira_redpivot = st.getInt(keys::sira_redpivot);
    sira_redguard = st.getInt(keys::sira_redguard);
}

// ---- The line-up panel --------------------------------------------------------------------------

void Customization::openCustomize() {
    // A close still fading out would otherwise switch the panel off under the player.
    stopClosing();
    if (m) m->redCostimizeEnable = true;
    lineupOpen_ = true;
    // The display models stand in the 3D view beside the panel, where the menu's buttons would
    // show through; the menu steps aside while the line-up is up.
    if (m) ms::fade(m->MainMenuButtonsPanel_, 0.f, kLineupFadeTime);
    const int family = store().getInt(keys::sira_customizePanel);
    switch (family) {
        case 0: bluepivot(); break;
        case 1: blueguard(); break;
        case 2: redpivot(); break;
        case 3: redguard(); break;
        default: return;
    }
    const bool redTabs = family >= 2;
    show(bluepivotTab, true);
    show(blueguardTab, true);
    show(redpivotTab, redTabs);
    show(redguardTab, redTabs);
}

void Customization::closeCustomize() {
    if (m) m->redCostimizeEnable = false;
    lineupOpen_ = false;
    stopClosing();
    startRoutine("closeCustomize", closeLineup(false));
}

void Customization::successcloseCustomize() {
    if (m) m->redCostimizeEnable = false;
    lineupOpen_ = false;
    stopClosing();
    startRoutine("successcloseCustomize", closeLineup(true));
}

void Customization::stopClosing() {
    stopRoutine("closeCustomize");
    stopRoutine("successcloseCustomize");
}

Routine Customization::closeLineup(bool commit) {
    hideBuyControls();
    SettingsStore& st = store();
    for (int r = 0; r < 4; ++r) {
        Role ro = role(r);
        const int browsed = st.getInt(ro.browsedKey);
        // Ready wears what was browsed to, but never a kit that is still locked (the keyboard's
        // ready shortcut works while the buy control is showing); back wears what was worn.
        if (commit && !lockedFor(r, browsed)) st.setInt(ro.committedKey, browsed);
        st.setInt(ro.browsedKey, st.getInt(ro.committedKey));
    }
    loadCommittedFields();
    sirabluepivot();
    sirablueguard();
    siraredpivot();
    siraredguard();
    // Outfit panels opened from the line-up leave with it.
    if (RedCustomizePanelObj && RedCustomizePanelObj->activeSelf()) outfitPanelOut(true);
    if (BlueCustomizePanelObj && BlueCustomizePanelObj->activeSelf()) outfitPanelOut(false);
    if (m) m->redCostimizeEnable = false;

    ObjectRef panel = blueCustPanel;
    ms::fade(blueCustPanel, 0.f, kLineupFadeTime);
    if (!commit && m) ms::fade(m->MainMenuButtonsPanel_, 1.f, kLineupFadeTime);
    for (Object* o : {dummybluepivot, dummyblueguard, dummyredpivot, dummyredguard, bluepivotTab, blueguardTab,
                      redpivotTab, redguardTab})
        show(o, false);
    co_await WaitForSeconds(kLineupFadeTime);
    show(panel.get(), false);
    if (!m) co_return;
    if (!commit) {
        m->resetAllVariablesForQuit();
    } else if (!m->matchSettingsEnable && !m->blueAttacking && !m->redttacking) {
        // Committed with nothing to go on to (the keyboard's shortcut): back to the menu.
        ms::fade(m->MainMenuButtonsPanel_, 1.f, kLineupFadeTime);
    }
}

Routine Customization::deactivateLater(ObjectRef o, double seconds) {
    co_await WaitForSeconds(seconds);
    show(o.get(), false);
}

// ---- The match settings panel -------------------------------------------------------------------

void Customization::MatchSettingsPanelPanelIn() {
    stopRoutine("MatchSettingsPanelDeaktif");
    show(MatchSettingsPanel, true);
    if (m) m->matchSettingsEnable = true;
    ms::fade(MatchSettingsPanel, 1.f, kSettingsPanelTime);
    ms::slide(MatchSettingsPanel, 0.f, kSettingsPanelY, kSettingsPanelTime, easeCurveIn);
}

void Customization::MatchSettingsPanelPanelOut() {
    if (m) m->matchSettingsEnable = false;
    ms::fade(MatchSettingsPanel, 0.f, kSettingsPanelTime);
    ms::slide(MatchSettingsPanel, 0.f, kSettingsPanelY, kSettingsPanelTime, easeCurveOut);
    stopRoutine("MatchSettingsPanelDeaktif");
    startRoutine("MatchSettingsPanelDeaktif", deactivateLater(MatchSettingsPanel, 0.3));
}

void Customization::showPowerUps(int status) {
    if (status == 0) setTexts(powerUpTexts, "ON");
    else if (status == 1) setTexts(powerUpTexts, "OFF");
}

void Customization::showWeather(int status) {
    if (const char* name = weatherName(status)) setTexts(weatherTexts, name);
}

void Customization::powerUpButtonRight() {
    SettingsStore& st = store();
    const int p = st.getInt(keys::powerUpStatus_);
    if (p != 0 && p != 1) return;
    st.setInt(keys::powerUpStatus_, p == 0 ? 1 : 0);
    showPowerUps(p == 0 ? 1 : 0);
    if (m) m->powerUps = p == 1;
}

void Customization::powerUpButtonLeft() { powerUpButtonRight(); }

void Customization::WeatherButtonRight() {
    SettingsStore& st = store();
    const int w = st.getInt(keys::weatherStatus_);
    if (w >= 0 && w <= 2) {
        st.setInt(keys::weatherStatus_, (w + 1) % 3);
        showWeather((w + 1) % 3);
    }
    if (m) m->matchSettingsInitialize();
}

void Customization::WeatherButtonLeft() {
    SettingsStore& st = store();
    const int w = st.getInt(keys::weatherStatus_);
    if (w >= 0 && w <= 2) {
        st.setInt(keys::weatherStatus_, (w + 2) % 3);
        showWeather((w + 2) % 3);
    }
    if (m) m->matchSettingsInitialize();
}

void Customization::showCpuLevel(int status) {
    setTexts(cpuLevelTexts, std::string(cpuLevelLabel(cpuLevelFromStored(status))));
}

void Customization::stepCpuLevel(bool right) {
    SettingsStore& st = store();
    const CpuLevel now = cpuLevelFromStored(st.getInt(keys::cpuLevelStatus_));
    const CpuLevel next = right ? nextCpuLevel(now) : previousCpuLevel(now);
    st.setInt(keys::cpuLevelStatus_, storedCpuLevel(next));
    showCpuLevel(storedCpuLevel(next));
}

void Customization::cpuLevelButtonRight() { stepCpuLevel(true); }
void Customization::cpuLevelButtonLeft() { stepCpuLevel(false); }

// ---- Random kits --------------------------------------------------------------------------------

void Customization::randomCustFormsNormal() {
    if (Red_formalar.empty()) return;
    const int pick = rng().below(int(Red_formalar.size()));
    dressIn(kRedPivot, pick, false);
    dressIn(kRedGuard, pick, false);
}

void Customization::randomCustFormsMulti() { randomCustFormsNormal(); }

// A tournament fixture's red side keeps the kits it wears.
void Customization::randomCustFormsTournament() {}

void Customization::foundOppForms(int oppCount) {
    const int kits = int(Blue_formalar.size());
    const int n = std::min<int>(oppCount, int(std::min(oppFoundedForms1.size(), oppFoundedForms2.size())));
    for (int i = 0; i < n; ++i) {
        oppFoundedForms1[size_t(i)] = rng().below(kits);
        oppFoundedForms2[size_t(i)] = rng().below(kits);
    }
}

}  // namespace bp
