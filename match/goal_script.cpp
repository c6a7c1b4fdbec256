/*
 * Checks the controller's flags and the ball's goalEnable when the ball enters a tagged volume,
 * then starts the matching MainScript routine and its guard timer. The guard keeps the same goal
 * or out from being counted again while the ball is still moving through volumes. Goals also set
 * off confetti, camera shake and the CPU's pause, while outs start only the routine and its guard.
 */
#include "match/goal_script.h"

#include "engine/core/engine.h"
#include "extras/player_ai.h"
#include "match/ball_start.h"
#include "match/main_script.h"

#include <glm/gtc/quaternion.hpp>

namespace bp {

namespace {

// Euler degrees applied z, then x, then y: the scene's convention.
glm::quat euler(float x, float y, float z) {
    const glm::quat qx = glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
    // The rightmost factor turns a vector first, so this product gives z, then x, then y;
    // reordering it changes any rotation that mixes axes.
    return qy * qx * qz;
}

}  // namespace

void goalScript::onTriggerEnter(const TriggerEvent& t) {
    Object* mainObj = scene().find("MainObj");
    MainScript* m = mainObj ? mainObj->get<MainScript>() : nullptr;
    auto* ball = object()->get<ballStart>();
    if (!m || !ball) return;
    const std::string& tag = t.otherTag;
    auto open = [&] { return m->canGoal && m->canAutTrig && !m->gameEndFlag && ball->goalEnable; };
    // Outs still count after the final goal: only the two guards and the menu block them.
    auto outOpen = [&] { return m->canAutTrig && m->canGoal && ball->goalEnable; };

    // The tag names the goal that was entered, so the point goes to the other side: the ball in
    // red's goal starts blue's routine.
    if (tag == "redGoalTrigger" && open()) {
        startRoutine("blueGoal_InFunction", m->blueGoal_InFunction());
        konfetiBlueEnd();
        goalEffects();
    }
    if (tag == "blueGoalTrigger" && open()) {
        startRoutine("redGoal_InFunction", m->redGoal_InFunction());
        konfetiRedEnd();
        goalEffects();
    }
    if (tag == "redAutTrigger" && outOpen()) {
        startRoutine("redAut_InFunction", m->redAut_InFunction());
        m->autFlagChangerTrigger();
    }
    if (tag == "blueAutTrigger" && outOpen()) {
        startRoutine("blueAut_InFunction", m->blueAut_InFunction());
        m->autFlagChangerTrigger();
    }
}

void goalScript::goalEffects() {
    if (Object* cam = scene().find("Main Camera"))
        engine().tweens().shakePosition(*cam, 1.35, {1.f, 1.f, 1.f}, 12, 10.f, false);
    startRoutine("externalFactorChanger", externalFactorChanger());
    if (Object* o = scene().find("MainObj"))
        if (auto* m = o->get<MainScript>()) m->goalFlagChangerTrigger();
}

Routine goalScript::externalFactorChanger() {
    // The CPU sits out the first moments of the celebration.
    ObjectRef plugin = scene().find("PluginDeposu");
    if (plugin)
        if (auto* ai = plugin->get<Player_AI>()) ai->canJumpNow_ExternalFactor = false;
    co_await WaitForSeconds(1.55);
    // Checked again because the object may have gone during the wait.
    if (plugin)
        if (auto* ai = plugin->get<Player_AI>()) ai->canJumpNow_ExternalFactor = true;
}

void goalScript::konfetiBlueEnd() {
    if (!konfetiObj) return;
    // Tilts local +z to about (0, 0.77, 0.64): upwards and, from z = -15.86, towards the centre.
    const glm::quat q = euler(-50.f, 0.f, 0.f);
    for (float x : {3.5f, -3.5f}) scene().instantiate(*konfetiObj, {x, 2.f, -15.86f}, q, "konft").setActive(true);
}

void goalScript::konfetiRedEnd() {
    if (!konfetiObj) return;
    const glm::quat q = euler(-50.f, -180.f, -180.f);
    for (float x : {3.5f, -3.5f}) scene().instantiate(*konfetiObj, {x, 2.f, 15.86f}, q, "konft").setActive(true);
}

}  // namespace bp
