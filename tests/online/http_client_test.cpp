// The HTTP client on its own: replies, errors and several transfers at once, polled as a frame
// polls it, against a loopback server of the test's own.
#include "engine/net/http_client.h"
#include "engine/net/reachability.h"
#include "tests/online/rogue_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace bp::net {
namespace {

using testing::RogueServer;

// Polls the way frames do, with a short sleep so the loopback server gets its turn.
template <class Done>
bool pollUntil(HttpClient& c, Done done, double seconds = 5) {
    // The deadline holds a fractional count of seconds, so a caller can pass a limit such as 0.5
    // without it being cut to whole seconds.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is read before the deadline and before the first poll. A condition that
    // already holds returns true without touching the client, and one met by the last poll still
    // counts even if the time has just run out.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        c.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return true;
}

TEST(HttpClient, ReadsABodyAndItsStatus) {
    RogueServer server;
    server.on("/a", RogueServer::json(R"({"status":1})"));
    server.on("/missing", RogueServer::json(R"({"status":0,"code":"not_found"})", 404));
    HttpClient c;
    Transfer a = c.get(server.url() + "/a");
    Transfer b = c.get(server.url() + "/missing");
    // Nothing has been polled yet, so the reply cannot have been handed over. A transfer moves on
    // through poll(), not inside get().
    EXPECT_FALSE(a.finished());
    ASSERT_TRUE(pollUntil(c, [&] { return a.finished() && b.finished(); }));
    EXPECT_FALSE(a.failed());
    EXPECT_EQ(a.body(), R"({"status":1})");
    EXPECT_EQ(a.httpStatus(), 200);
    // A refusal is a reply, not a transfer error: its JSON reaches whoever asked.
    EXPECT_FALSE(b.failed());
    EXPECT_EQ(b.httpStatus(), 404);
    // Both handles are still alive here, so the count follows unfinished transfers and not
    // handles.
    EXPECT_EQ(c.inFlight(), 0u);
}

TEST(HttpClient, ManyTransfersInFlightEndInAnyOrder) {
    RogueServer server;
    server.on("/slow", RogueServer::hold(R"(["slow"])"));
    server.on("/fast", RogueServer::json(R"(["fast"])"));
    HttpClient c;
    std::vector<Transfer> slow;
    // The number in the query gives the five requests different targets, /slow?0 to /slow?4, all
    // answered by the one /slow rule.
    for (int i = 0; i < 5; ++i) slow.push_back(c.get(server.url() + "/slow?" + std::to_string(i)));
    Transfer fast = c.get(server.url() + "/fast");
    ASSERT_TRUE(pollUntil(c, [&] { return fast.finished(); }));
    EXPECT_EQ(fast.body(), R"(["fast"])");
    // The fast request was made last and ended first, so it did not queue behind the five held
    // ones. With it gone, five remain in flight until release() lets the held replies out.
    for (auto& t : slow) EXPECT_FALSE(t.finished());
    EXPECT_EQ(c.inFlight(), 5u);
    server.release();
    ASSERT_TRUE(pollUntil(c, [&] {
        for (auto& t : slow)
            if (!t.finished()) return false;
        return true;
    }));
    for (auto& t : slow) EXPECT_EQ(t.body(), R"(["slow"])");
}

TEST(HttpClient, ErrorsAreToldApart) {
    // The limit is 64 bytes so that the 1000-byte reply of /big goes over it.
    HttpClient c({.maxBodyBytes = 64});
    RogueServer server;
    server.on("/cut", RogueServer::close());
    server.on("/big", RogueServer::json(std::string(1000, 'x')));
    Transfer cut = c.get(server.url() + "/cut");
    Transfer big = c.get(server.url() + "/big");
    // A port nobody listens on: the server of this test is gone by the time it is asked.
    int deadPort;
    {
        RogueServer gone;
        deadPort = gone.port();
    }
    Transfer refused = c.get("http://127.0.0.1:" + std::to_string(deadPort) + "/x");
    Transfer bad = c.get("gopher://127.0.0.1/x");
    // The wait leaves out the gopher transfer, which has to be finished by the time the other
    // three are.
    ASSERT_TRUE(pollUntil(c, [&] { return cut.finished() && big.finished() && refused.finished(); }));
    EXPECT_TRUE(cut.failed());
    EXPECT_EQ(cut.fault(), Transfer::Fault::Other);
    EXPECT_TRUE(big.failed());
    EXPECT_EQ(big.error(), "the reply is too large");
    // The part that arrived before the limit was passed is not shown to the caller.
    EXPECT_TRUE(big.body().empty());
    EXPECT_TRUE(refused.failed());
    EXPECT_EQ(refused.fault(), Transfer::Fault::NoAnswer);
    EXPECT_TRUE(bad.finished() && bad.failed());
}

TEST(HttpClient, DroppingAHandleAbortsItsTransfer) {
    RogueServer server;
    server.on("/stall", RogueServer::stall());
    HttpClient c;
    {
        Transfer t = c.get(server.url() + "/stall");
        // Waiting until the server has seen the request makes the drop below abort a transfer
        // under way, not one that was still to be sent.
        ASSERT_TRUE(pollUntil(c, [&] { return server.count("/stall") == 1; }));
        EXPECT_EQ(c.inFlight(), 1u);
    }
    // No poll comes between the end of the block and this check, so the handle's destructor itself
    // takes the transfer out.
    EXPECT_EQ(c.inFlight(), 0u);
    Transfer moved = c.get(server.url() + "/stall");
    // The moved-from handle stays in scope to the end of the test. The count can fall to 0 at
    // release() only if the move left it no hold on the transfer.
    Transfer other = std::move(moved);
    other.release();
    EXPECT_TRUE(other.finished());
    EXPECT_EQ(c.inFlight(), 0u);
}

TEST(HttpClient, PostsAFormInOrder) {
    RogueServer server;
    server.on("/import.php", RogueServer::json(R"(["ok"])"));
    HttpClient c;
    Transfer t = c.postForm(server.url() + "/import.php?send_score",
                            {{"team", "TUR"}, {"score", "1-3"}, {"sess_id", "a b&c"}});
    ASSERT_TRUE(pollUntil(c, [&] { return t.finished(); }));
    EXPECT_EQ(t.body(), R"(["ok"])");
    ASSERT_EQ(server.bodies().size(), 1u);
    // The fields keep the order of the list; sorted by name, score would come first. The ampersand
    // inside the value becomes %26, or it would read as the start of a fourth field.
    EXPECT_EQ(server.bodies()[0], "team=TUR&score=1-3&sess_id=a%20b%26c");
}

TEST(PercentEncode, KeepsUnreservedAndEncodesEveryOtherByte) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"two words", "two%20words"},
        {"50%\"'", "50%25%22%27"},
        {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"Çağrı", "%C3%87a%C4%9Fr%C4%B1"},
        {"[ff0000]", "%5Bff0000%5D"},
        {"", ""},
    };
    // The encoding goes by UTF-8 bytes, not characters: Ç is the two bytes C3 87 and comes out as
    // %C3%87.
    for (const auto& c : cases) EXPECT_EQ(percentEncode(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace bp::net

#include "engine/net/md5.h"

namespace bp::net {
namespace {

TEST(Md5, TheReferenceDigests) {
    // RFC 1321, appendix A.5.
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("a"), "0cc175b9c0f1b6a831c399e269772661");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    // This input is 80 bytes, more than MD5's 64-byte block, so it is the one here whose text runs
    // over into a second block.
    EXPECT_EQ(md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
}

}  // namespace
}  // namespace bp::net
