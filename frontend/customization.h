// The line-up on "MainObj": four roles (blue and red goal keeper and striker) each dressed in one
// of 40 kits, kits bought with gold, the match settings panel (weather, power-ups), random kits
// for the CPU and online opponents, and the hair, shirt and shoe outfits of both sides.
#pragma once
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"

#include <array>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

class MainScript;

class Customization : public BehaviourOf<Customization> {
public:
    // ---- Kit catalogue (scene) -----------------------------------------------------------------
    std::vector<std::string> Blue_formalar;  // kit texture names, one per kit index
    std::vector<std::string> Red_formalar;   // built at creation: Red_forma1, then Blue_formalar[1..]
    std::string Red_forma1;                  // red's own default kit
    int customizeRange = 40;
    std::vector<std::string> formaFiyatListesiGold;  // prices as shown
    std::vector<int> formaFiyatListesiGoldint;       // the same as numbers (parsed at creation)
    std::array<bool, 40> formalarLockStatusBluePivot{};
    std::array<bool, 40> formalarLockStatusBlueGuard{};
    std::array<bool, 40> formalarLockStatusRedPivot{};
    std::array<bool, 40> formalarLockStatusRedGuard{};

    // ---- Per-role objects (scene) --------------------------------------------------------------
    Object* dummybluepivot = nullptr;  // display models on the line-up panel
    Object* dummyblueguard = nullptr;
    Object* dummyredpivot = nullptr;
    Object* dummyredguard = nullptr;
    Object* dummybluepivot_ = nullptr;  // their kit-wearing bodies (with "Base_mesh")
    Object* dummyblueguard_ = nullptr;
    Object* dummyredpivot_ = nullptr;
    Object* dummyredguard_ = nullptr;
    Object* dummybluepivot_Real = nullptr;  // the match players
    Object* dummyblueguard_Real = nullptr;
    Object* dummyredpivot_Real = nullptr;
    Object* dummyredguard_Real = nullptr;
    Object* bluepivotTab = nullptr;
    Object* blueguardTab = nullptr;
    Object* redpivotTab = nullptr;
    Object* redguardTab = nullptr;
    Object* bluepivotChangeArrows = nullptr;
    Object* blueguardChangeArrows = nullptr;
    Object* redpivotChangeArrows = nullptr;
    Object* redguardChangeArrows = nullptr;
    Object* bluepivot_Counterform = nullptr;  // "n / 40"
    Object* blueguard_Counterform = nullptr;
    Object* redpivot_Counterform = nullptr;
    Object* redguard_Counterform = nullptr;
    Object* BUYCURRENTFORMbluepivot = nullptr;
    Object* BUYCURRENTFORMblueguard = nullptr;
    Object* BUYCURRENTFORMredpivot = nullptr;
    Object* BUYCURRENTFORMredguard = nullptr;
    Object* priceBUYCURRENTFORMbluepivot = nullptr;
    Object* priceBUYCURRENTFORMblueguard = nullptr;
    Object* priceBUYCURRENTFORMredpivot = nullptr;
    Object* priceBUYCURRENTFORMredguard = nullptr;

    // ---- Other fields --------------------------------------------------------------------------
    int sira_bluepivot = 0;  // committed kit indices, cached from the store
    int sira_blueguard = 0;
    int sira_redpivot = 0;
    int sira_redguard = 0;
    Object* customizemainlabel = nullptr;
    Object* customizemainlabel2 = nullptr;
    Object* customizemainlabel3 = nullptr;
    Object* customizemainlabel4 = nullptr;
    Object* BackgroundBlue = nullptr;
    Object* BackgroundRed = nullptr;
    Object* _1playerStartButton = nullptr;
    Object* _2playersStartButton = nullptr;
    Object* blueCustPanel = nullptr;       // the line-up panel
    Object* MatchSettingsPanel = nullptr;  // the match settings panel
    std::vector<Object*> powerUpTexts;     // two labels each
    std::vector<Object*> weatherTexts;
    std::vector<Object*> cpuLevelTexts;    // the CPU's level, beside weather and power-ups
    Curve easeCurveIn;
    Curve easeCurveOut;
    std::vector<Object*> goldBarLabels;           // every label that shows the balance
    std::array<glm::vec3, 8> startDummyPositions{};  // line-up models 0-3, online end models 4-7
    std::string currentStartStatus;                  // "1" single player, else two players / CPU
    std::vector<int> oppFoundedForms1 = std::vector<int>(50);  // online opponents' kits
    std::vector<int> oppFoundedForms2 = std::vector<int>(50);
    MainScript* m = nullptr;

    // ---- Outfits (scene) -----------------------------------------------------------------------
    std::vector<std::string> hairs, hairs_outlines;  // sprite frames, same lengths
    std::vector<std::string> shirts, shirts_outlines;
    std::vector<std::string> shoes;
    Object* RedCustomizePanelObj = nullptr;
    Object* BlueCustomizePanelObj = nullptr;

    // ---- Hooks ---------------------------------------------------------------------------------
    void created() override;
    void start() override;

    // ---- Panels --------------------------------------------------------------------------------
    void openCustomize();
    void closeCustomize();
    void successcloseCustomize();
    void MatchSettingsPanelPanelIn();
    void MatchSettingsPanelPanelOut();

    // ---- Tabs, browsing, buying, re-dressing ---------------------------------------------------
    void bluepivot();
    void blueguard();
    void redpivot();
    void redguard();
    void bluepivotRight();
    void bluepivotLeft();
    void blueguardRight();
    void blueguardLeft();
    void redpivotRight();
    void redpivotLeft();
    void redguardRight();
    void redguardLeft();
    void BuyFormbluepivot();
    void BuyFormblueguard();
    void BuyFormredpivot();
    void BuyFormredguard();
    void bluepivot_StatusBuy();
    void blueguard_StatusBuy();
    void redpivot_StatusBuy();
    void redguard_StatusBuy();
    void bluepivotStart();
    void blueguardStart();
    void redpivotStart();
    void redguardStart();
    void sirabluepivot();
    void sirablueguard();
    void siraredpivot();
    void siraredguard();
    void sirabluepivot2();
    void sirablueguard2();
    void siraredpivot2();
    void siraredguard2();
    void formakontrol();

    // ---- Match settings ------------------------------------------------------------------------
    void powerUpButtonRight();
    void powerUpButtonLeft();
    void WeatherButtonRight();
    void WeatherButtonLeft();
    // The CPU's level, kept in the store: right steps easy, normal, hard; left the other way.
    void cpuLevelButtonRight();
    void cpuLevelButtonLeft();

    // ---- Random kits ---------------------------------------------------------------------------
    void randomCustFormsNormal();
    void randomCustFormsMulti();
    void randomCustFormsTournament();
    void foundOppForms(int oppCount);

    // ---- Outfits -------------------------------------------------------------------------------
    void redHairChangeRightButton();
    void redHairChangeLeftButton();
    void blueHairChangeRightButton();
    void blueHairChangeLeftButton();
    void redShirtChangeRightButton();
    void redShirtChangeLeftButton();
    void blueShirtChangeRightButton();
    void blueShirtChangeLeftButton();
    void redShoesChangeRightButton();
    void redShoesChangeLeftButton();
    void blueShoesChangeRightButton();
    void blueShoesChangeLeftButton();
    void StartOutfitControl();
    void RedCustomPanelIn();
    void RedCustomPanelOut();
    void BlueCustomPanelIn();
    void BlueCustomPanelOut();

private:
    // One role's keys, tables and objects, so the four roles share one body of code.
    struct Role {
        std::string_view committedKey, browsedKey, lockRole;
        int* committed;
        std::array<bool, 40>* locks;
        const std::vector<std::string>* textures;
        Object *body, *real, *display, *tab, *arrows, *counter, *buy, *price;
        bool keeper;
    };
    enum RoleIndex { kBluePivot, kBlueGuard, kRedPivot, kRedGuard };
    enum OutfitItem { kHair, kShirt, kShoes };

    Role role(int r);
    bool lockedFor(int r, int index);
    void setupOnce();
    void loadCommittedFields();
    void applyCommitted(int r);
    void applyCommittedAndCounter(int r);
    void counterFrom(int r, int index);
    void dressIn(int r, int index, bool displayToo);
    void openTab(int r);
    void browse(int r, int step);
    void buyForm(int r);
    void statusBuy(int r);
    void hideBuyControls();
    void showReadyControl();
    void showWeather(int status);
    void showPowerUps(int status);
    void showCpuLevel(int status);
    void stepCpuLevel(bool right);
    void stopClosing();
    Routine closeLineup(bool commit);
    Routine deactivateLater(ObjectRef o, double seconds);
    void outfitBrowse(OutfitItem item, bool red, int step);
    void applyOutfit(OutfitItem item, bool red, int index);
    void outfitPanelIn(bool red);
    void outfitPanelOut(bool red);

    bool lineupOpen_ = false;  // between openCustomize and either close
};

}  // namespace bp
