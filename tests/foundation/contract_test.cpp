// The contract check names every missing piece exactly.
#include "engine/core/engine.h"
#include "engine/ui/widgets.h"
#include "foundation/scene_contract.h"

#include <gtest/gtest.h>

using namespace bp;

TEST(SceneContract, ReportsEachMissingPieceByName) {
    Engine e;
    Scene& s = e.scene();
    Object& player = s.create("BluePlayer1");
    s.create("Base_mesh", &player);
    Object& panel = s.create("GoalPanel");
    panel.add<Panel>();
    panel.setActive(false);  // hidden panels still satisfy the contract
    s.create("Ground").setTag("Ground");

    // For each kind of item one piece that is present sits beside one that is missing, so a check
    // that reports too much fails as well as one that reports too little.
    std::vector<ContractItem> items{
        ContractItem::object("GoalPanel"),
        ContractItem::object("Main Camera"),
        ContractItem::tag("Ground"),
        ContractItem::tag("kaleDirekUst"),
        ContractItem::child("BluePlayer1", "Base_mesh"),
        ContractItem::child("BluePlayer1", "playerShadow_"),
        ContractItem::component<Panel>("GoalPanel", "Panel"),
        ContractItem::component<Label>("GoalPanel", "Label"),
        ContractItem::component<Panel>("EndGamePanel", "Panel"),
    };
    // The list follows the order of the items. The last item asked for a component, but its object
    // does not exist, so the object is reported instead of the component.
    std::vector<std::string> want{
        "missing object \"Main Camera\"",
        "missing tag \"kaleDirekUst\"",
        "missing child \"playerShadow_\" under \"BluePlayer1\"",
        "missing component Label on \"GoalPanel\"",
        "missing object \"EndGamePanel\"",
    };
    EXPECT_EQ(checkContract(s, items), want);
}
