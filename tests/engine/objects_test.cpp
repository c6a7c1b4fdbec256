// Scene tree, look-ups, hook order, copies and deferred destruction.
#include "engine/core/engine.h"

#include <gtest/gtest.h>

using namespace bp;

namespace {

// Shared by all recorders and outliving each test, so a test that reads it clears it first.
std::vector<std::string> g_calls;

// Each hook appends its id and its own name to one flat list, so a single comparison checks both
// the order of the hooks and the order of the objects within a hook.
struct Recorder : BehaviourOf<Recorder> {
    std::string id;
    explicit Recorder(std::string i = "") : id(std::move(i)) {}
    void created() override { g_calls.push_back(id + ".created"); }
    void start() override { g_calls.push_back(id + ".start"); }
    void fixedUpdate() override { g_calls.push_back(id + ".fixed"); }
    void update() override { g_calls.push_back(id + ".update"); }
    void lateUpdate() override { g_calls.push_back(id + ".late"); }
};

struct Counter : BehaviourOf<Counter> {
    int updates = 0;
    void update() override { ++updates; }
};

}  // namespace

TEST(Objects, LookupsSeeActiveObjectsInTreeOrder) {
    Engine e;
    Scene& s = e.scene();
    Object& root = s.create("Root");
    Object& panel = s.create("GoalPanel", &root);
    Object& label = s.create("Label", &panel);
    Object& fx = s.create("effectSource");
    fx.setTag("effectSource");
    // Only the panel is switched off. Label's own flag is untouched, so its absence from find
    // below comes from its parent's state.
    panel.setActive(false);

    EXPECT_EQ(s.find("GoalPanel"), nullptr) << "an inactive panel is not found by name";
    EXPECT_EQ(s.find("Label"), nullptr) << "nor is anything under it";
    EXPECT_EQ(root.findChild("GoalPanel"), &panel) << "but it is found as a child";
    EXPECT_EQ(root.findChild("GoalPanel/Label"), &label) << "and by a slash path";
    EXPECT_EQ(root.findChild("GoalPanel/Missing"), nullptr);
    EXPECT_EQ(s.find("effectSource"), &fx);
    EXPECT_EQ(s.findWithTag("effectSource"), &fx);

    // Several matches: the first in tree order wins, not the first created.
    Object& late = s.create("Twin", &root);
    // Created last but a root of its own, so it comes after everything under Root, including the
    // other Twin.
    Object& early = s.create("Twin");
    (void)early;
    EXPECT_EQ(s.find("Twin"), &late) << "Root is before the later root in tree order";
    late.setTag("T");
    early.setTag("T");
    auto all = s.findAllWithTag("T");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], &late);
    // With the first match inactive, the search must go on to the next one instead of giving up.
    late.setActive(false);
    EXPECT_EQ(s.find("Twin"), &early);
    EXPECT_EQ(s.findAllWithTag("T").size(), 1u);

    // Renaming keeps the index right.
    fx.setName("effectSource2");
    // Both halves matter: the old name must stop matching as well as the new one start.
    EXPECT_EQ(s.find("effectSource"), nullptr);
    EXPECT_EQ(s.find("effectSource2"), &fx);
}

TEST(Objects, HooksRunInCreationOrderAndFrameOrder) {
    g_calls.clear();
    Engine e;
    Scene& s = e.scene();
    // B is made before A so that sorting by name would give a different order from creation.
    s.create("B").add<Recorder>("b");
    s.create("A").add<Recorder>("a");
    s.awake();
    e.runFrame(0.02);  // exactly one fixed step
    // Each hook runs for both objects before the next hook begins, and both starts come before the
    // first fixed step.
    std::vector<std::string> want{"b.created", "a.created", "b.start", "a.start", "b.fixed", "a.fixed",
                                  "b.update", "a.update", "b.late", "a.late"};
    EXPECT_EQ(g_calls, want);
}

TEST(Objects, InactiveBehavioursDoNotRunAndStartWhenActivated) {
    Engine e;
    Object& o = e.scene().create("O");
    auto& c = o.add<Counter>();
    // Switched off before awake, so the behaviour has had no chance to start when the frames run.
    o.setActive(false);
    e.scene().awake();
    e.runFrames(3);
    EXPECT_EQ(c.updates, 0);
    o.setActive(true);
    e.runFrames(2);
    // Two frames give two updates, so the frame in which a behaviour starts also updates it.
    EXPECT_EQ(c.updates, 2);
    EXPECT_TRUE(c.started());
}

TEST(Objects, CopiesAreDeepAndDestroyWaitsForTheEndOfTheFrame) {
    Engine e;
    Scene& s = e.scene();
    Object& templ = s.create("konftTemplate");
    templ.add<Counter>();
    Object& child = s.create("part", &templ);
    child.setTag("x");
    s.awake();
    // glm::quat takes w first, so 1, 0, 0, 0 is no rotation.
    Object& copy = s.instantiate(templ, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0), "konft");
    EXPECT_EQ(copy.name(), "konft");
    // The copy must own its Counter; a shared one would mix the state of the two objects.
    EXPECT_NE(copy.get<Counter>(), templ.get<Counter>());
    ASSERT_NE(copy.findChild("part"), nullptr);
    EXPECT_EQ(copy.findChild("part")->tag(), "x");
    EXPECT_FLOAT_EQ(copy.position().y, 2.f);

    // After the frame the plain reference to the copy dangles, so from then on the test asks only
    // this handle and find.
    ObjectRef ref(&copy);
    s.destroy(&copy);
    EXPECT_TRUE(ref) << "destroy takes effect at the end of the frame";
    EXPECT_EQ(s.find("konft"), &copy);
    e.runFrame(1.0 / 60);
    EXPECT_FALSE(ref) << "a handle to a destroyed object reads as nothing";
    EXPECT_EQ(s.find("konft"), nullptr);

    // A parent and its own child both marked in one frame: the parent takes the child with it,
    // and the child's turn in the queue must find nothing left to do (under the sanitizers, no
    // read of the freed child).
    Object& again = s.instantiate(templ, glm::vec3(0), glm::quat(1, 0, 0, 0), "konft2");
    Object* part = again.findChild("part");
    ASSERT_NE(part, nullptr);
    ObjectRef partRef(part);
    // The parent is marked first, so the child is already gone with it when its own entry comes
    // up.
    s.destroy(&again);
    s.destroy(part);
    e.runFrame(1.0 / 60);
    EXPECT_FALSE(partRef);
    EXPECT_EQ(s.find("konft2"), nullptr);
}

TEST(Objects, WorldTransformsFollowParents) {
    Engine e;
    Object& p = e.scene().create("P");
    Object& c = e.scene().create("C", &p);
    p.setLocalPosition({10, 0, 0});
    p.setLocalEulerAngles({0, 90, 0});
    c.setLocalPosition({0, 0, 1});
    // A turn of 90 degrees about y carries the child's +z offset onto +x: (0, 0, 1) becomes (1, 0,
    // 0), and the parent's 10 makes 11.
    EXPECT_NEAR(c.position().x, 11.f, 1e-5);
    EXPECT_NEAR(c.position().z, 0.f, 1e-5);
    // setPosition takes world coordinates, so the parent's transform has to be undone: the world
    // origin is (0, 0, -10) in the parent's turned space.
    c.setPosition({0, 0, 0});
    EXPECT_NEAR(c.position().x, 0.f, 1e-5);
    c.setLocalEulerAngles({300, 20, 10});
    // The angles must come back in the form they were given: 300, not the equal turn of -60.
    glm::vec3 back = c.localEulerAngles();
    EXPECT_NEAR(back.x, 300.f, 1e-3);
    EXPECT_NEAR(back.y, 20.f, 1e-3);
    EXPECT_NEAR(back.z, 10.f, 1e-3);
}
