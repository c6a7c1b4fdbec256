// What the tournament's two files share: its panels' open and close, the store's tournament keys
// cleared in one go, and small show, hide and text helpers.
#pragma once
#include "engine/core/object.h"

#include <string>

namespace bp {
class MainScript;
}

namespace bp::tournament {

// Raises the flag, activates the panel and fades it in over 0.3 s. Real time for the panels that
// come up over a paused match, where scaled time stands still.
void openPanel(MainScript& m, Object* panel, bool& flag, bool realTime = false);
// Lowers the flag, fades the panel out over 0.3 s and deactivates it 0.3 s later; opening it
// again in between keeps it.
void closePanel(MainScript& m, Object* panel, bool& flag, bool realTime = false);

void show(Object* o, bool on);
void setText(Object* o, const std::string& text);
std::string textOf(const Object* o);
// A label's text as gold: its leading integer, 0 when it holds none.
int amountOn(const Object* label);

// Every key of the running tournament back to "none running"; the completion keys stay.
void clearTournamentKeys();

}  // namespace bp::tournament
