// A timed routine's wait for a pending transfer: `co_await untilFinished(t);` resumes in the
// first frame after the transfer ended (the client is polled once a frame).
#pragma once
#include "engine/net/http_client.h"
#include "engine/routine/routine.h"

namespace bp::net {

// The transfer must live in the waiting routine's own frame (a local or a parameter), so it
// outlives the wait.
inline WaitUntil untilFinished(const Transfer& t) {
    return WaitUntil{[&t] { return t.finished(); }};
}

}  // namespace bp::net
