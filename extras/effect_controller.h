// The sound-effect player on the object tagged "effectSource": whistles, jumps, falls, pops,
// clicks and coins. It only picks a clip, stacks it for loudness and rate-limits the jump.
#pragma once
#include "engine/core/behaviour.h"

#include <string>
#include <vector>

namespace bp {

class MainScript;

class effectController : public BehaviourOf<effectController> {
public:
    bool isAvailableJump = true;
    bool isAvailableJump2 = true;  // kept for the scene; nothing reads it
    // Clips by name (the scene may choose others).
    std::string Click = "click";
    std::string Jump = "jump";
    std::string potayaCarpma = "rim_hit";
    std::string bigwin = "coin_big_win";
    std::string cspend = "coin_spend";
    std::string kafaPunch = "knock_down";
    std::string hakemDudukKisa = "whistle_short";
    std::string hakemDudukMacSonu = "whistle_final";
    std::string multiClick = "multi_click";
    std::string popInst = "pop_spawn";
    std::string popTake = "pop_take";
    std::vector<std::string> punchs{"punch_1", "punch_2", "punch_3", "punch_4"};
    std::string jumpDownSound = "land";
    std::string swooshBacak1 = "swoosh";
    MainScript* m = nullptr;

    void start() override;

    void PlayClick();
    void PlayJump();
    void playJumpUp();
    void playPopInst();
    void playPopTake();
    void playMultiClick();
    void playJumpDown();
    void playPunch();
    void PlaymacSonu();
    void PlaykafaPunch();
    void PlayhakemDudukKisa();
    void bigwingold();
    void coin_spending();
    void unlockedform();
    void PotayaCarpma();

    Routine jumpAvailableNum();

private:
    void play(const std::string& clip, int times) const;
};

}  // namespace bp
