// Stored keys of the online client beyond the shared table: what must survive a crash or a lost
// connection between an online match and the server.
#pragma once
#include <string_view>

namespace bp::keys {

// The result of the last online match while the server has not acknowledged it: a JSON object
// {"user_ids", "baskets", "match_id"}; "" when there is none.
inline constexpr std::string_view pendingOnlineResult_ = "pendingOnlineResult_";
// The room fee taken for a search whose match has not started yet: paid back at the next start
// if the game stops before the match does. 0 when none.
inline constexpr std::string_view heldRoomFee_ = "heldRoomFee_";

}  // namespace bp::keys
