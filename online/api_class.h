// The game-server client on "Online Root". Only the opponent lists the match empties on a full
// reset exist so far; the client itself is still to be built.
#pragma once
#include "engine/core/behaviour.h"

#include <string>
#include <vector>

namespace bp {

class ApiClass_ : public BehaviourOf<ApiClass_> {
public:
    // Indexed together: entry i of each list is candidate i. At least 50 entries (scene).
    std::vector<std::string> opponentName = std::vector<std::string>(50);
    std::vector<std::string> opponentId = std::vector<std::string>(50);
    std::vector<std::string> opponentScores = std::vector<std::string>(50);

    // The connection watch during an online match (built with the online client).
    void startnetworkControl();
};

}  // namespace bp
