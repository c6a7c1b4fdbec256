#include "match/goal_replay.h"

#include "engine/core/engine.h"
#include "engine/gfx/renderable.h"
#include "engine/physics_scene/components.h"
#include "engine/physics_scene/physics_scene.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "extras/camera_framing.h"
#include "foundation/settings_keys.h"
#include "match/main_script.h"

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace bp {

namespace {

constexpr float kQ = 32767.f;

// Where the broadcast camera stands: out on the side of the pitch, level with the ball along it.
constexpr float kCameraSide = 14.f, kCameraHeight = 6.5f, kCameraFollow = 0.7f;

}  // namespace

GoalReplay::GoalReplay(Engine& engine) : e_(engine), alive_(std::make_shared<bool>(true)) {
    e_.endOfFrame.push_back([this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) afterFrame();
    });
}

GoalReplay::~GoalReplay() { alive_.reset(); }

void GoalReplay::reset() {
    mainObj_ = {};
    bodies_.clear();
    ring_.clear();
    poses_.clear();
    head_ = count_ = capacity_ = 0;
    lastSample_ = -1e9;
    lastScore_ = 0;
    goalTime_ = -1;
    requested_ = watching_ = skip_ = false;
}

bool GoalReplay::hasGoal() const {
    if (goalTime_ < 0 || count_ < 2) return false;
    const double oldest = ring_[(head_ + capacity_ - count_) % capacity_].time;
    return goalTime_ >= oldest;
}

size_t GoalReplay::bufferBytes() const {
    return ring_.capacity() * sizeof(Sample) + poses_.capacity() * sizeof(Pose) + bodies_.capacity() * sizeof(ObjectRef);
}

void GoalReplay::requestWatch() { requested_ = true; }
void GoalReplay::skip() { skip_ = watching_; }

void GoalReplay::hookButton() {
    Object* o = e_.scene().findAny("replayButton");
    auto* b = o ? o->get<Button>() : nullptr;
    // The button runs nothing of the match's own; its click is the replay's.
    if (b && !b->onRelease) b->onRelease = [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.lock()) requestWatch();
    };
}

void GoalReplay::afterFrame() {
    if (e_.activeSceneIndex() != 1) {
        if (scene_) reset(), scene_ = nullptr;
        return;
    }
    // A scene built again (a reload) may sit where the old one was: its controller tells them apart.
    Object* mo = mainObj_.get();
    if (scene_ != &e_.scene() || !mo) {
        reset();
        scene_ = &e_.scene();
        mo = e_.scene().find("MainObj");
        mainObj_ = mo;
        if (mo) hookButton();
    }
    MainScript* m = mo ? mo->get<MainScript>() : nullptr;
    if (!m) return;
    const bool local = e_.store && e_.store->getInt(keys::isMultiplayer_) == 0;
    if (!m->replayMode || !local || (!m->blueAttacking && !m->redttacking)) {
        count_ = 0;
        goalTime_ = -1;
        lastScore_ = m->blueTeamScore + m->redTeamScore;
        return;
    }
    const double t = e_.clock().time();
    const int score = m->blueTeamScore + m->redTeamScore;
    if (score != lastScore_) {
        goalTime_ = score > lastScore_ ? t : -1;  // a new match counts from nil again
        lastScore_ = score;
    }
    if (t - lastSample_ < kSampleEvery - 1e-9) return;

    // The bodies of the scene, once; a body gone since (a scene rebuilt) starts the ring afresh.
    bool whole = !bodies_.empty();
    for (auto& b : bodies_) whole &= b.get() != nullptr;
    if (!whole) {
        bodies_.clear();
        if (auto* ps = PhysicsScene::of(e_))
            for (RigidBody* rb : ps->bodies())
                if (rb->object() && bodies_.size() < kMaxBodies) bodies_.emplace_back(rb->object());
        if (bodies_.empty()) return;
        capacity_ = size_t(std::ceil(kKeptSeconds / kSampleEvery)) + 2;
        ring_.assign(capacity_, {});
        poses_.assign(capacity_ * bodies_.size(), {});
        head_ = count_ = 0;
    }
    Sample& s = ring_[head_];
    s.time = t;
    s.first = head_ * bodies_.size();
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Object* o = bodies_[i].get();
        Pose& p = poses_[s.first + i];
        p.p = o->position();
        const glm::quat q = o->rotation();
        const float c[4] = {q.w, q.x, q.y, q.z};
        for (int k = 0; k < 4; ++k) p.q[k] = int16_t(std::lround(std::clamp(c[k], -1.f, 1.f) * kQ));
    }
    head_ = (head_ + 1) % capacity_;
    count_ = std::min(count_ + 1, capacity_);
    lastSample_ = t;
}

void GoalReplay::start() {
    const double oldest = ring_[(head_ + capacity_ - count_) % capacity_].time;
    const double newest = ring_[(head_ + capacity_ - 1) % capacity_].time;
    from_ = std::max(oldest, goalTime_ - kBefore);
    to_ = std::min(newest, goalTime_ + kAfter);
    shownAt_ = from_;
    watching_ = from_ < to_;
    skip_ = false;
}

bool GoalReplay::standIn(double realDt) {
    if (requested_) {
        requested_ = false;
        if (!watching_ && hasGoal()) start();
    }
    if (!watching_) return false;
    if (skipPressed && skipPressed()) skip_ = true;
    if (skip_ || shownAt_ >= to_ || bodies_.empty()) {
        watching_ = skip_ = false;
        return false;  // this frame is the match's again
    }
    const double rate = std::abs(shownAt_ - goalTime_) < kSlowAround ? kSlowRate : 1.0;
    // Never stuck on one picture, whatever time a frame is given.
    shownAt_ = std::min(to_, shownAt_ + std::clamp(realDt, 1.0 / 240.0, 0.1) * rate);
    show(shownAt_);
    ++framesShown_;
    return true;
}

void GoalReplay::show(double t) {
    // The two samples either side of t.
    size_t a = 0, b = 0;
    for (size_t i = 0; i < count_; ++i) {
        const size_t at = (head_ + capacity_ - count_ + i) % capacity_;
        if (ring_[at].time <= t) a = b = at;
        if (ring_[at].time >= t) {
            b = at;
            break;
        }
    }
    const double span = ring_[b].time - ring_[a].time;
    const float k = span > 0 ? float((t - ring_[a].time) / span) : 0.f;

    // Everything it moves is put back to the very same numbers once the frame is drawn.
    struct Kept {
        Object* o;
        glm::vec3 p;
        glm::quat q;
    };
    std::vector<Kept> kept;
    kept.reserve(bodies_.size() + 4);
    for (auto& r : bodies_)
        if (Object* o = r.get()) kept.push_back({o, o->localPosition(), o->localRotation()});
    std::vector<Object*> cameras;
    e_.scene().forEach([&](Object& o) {
        if (o.get<Camera>()) cameras.push_back(&o);
    }, false);
    for (Object* c : cameras) kept.push_back({c, c->localPosition(), c->localRotation()});

    auto quat = [](const Pose& p) {
        return glm::normalize(glm::quat(p.q[0] / kQ, p.q[1] / kQ, p.q[2] / kQ, p.q[3] / kQ));
    };
    // Bodies were made in tree order, so a parent is posed before its children.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Object* o = bodies_[i].get();
        if (!o) continue;
        const Pose& pa = poses_[ring_[a].first + i];
        const Pose& pb = poses_[ring_[b].first + i];
        o->setPosition(glm::mix(pa.p, pb.p, k));
        o->setRotation(glm::slerp(quat(pa), quat(pb), k));
    }
    MainScript* m = mainObj_.get() ? mainObj_.get()->get<MainScript>() : nullptr;
    const glm::vec3 ball = m && m->_Top ? m->_Top->position() : glm::vec3(0.f);
    const glm::vec3 eye(kCameraSide, kCameraHeight, ball.z * kCameraFollow);
    const glm::vec3 dir = glm::normalize(ball + glm::vec3(0.f, 0.5f, 0.f) - eye);
    // The match's framing was for the match cameras' own places: the replay looks through the
    // lens as authored, and the framing gets its lens back afterwards.
    struct Lens {
        Camera* c;
        float fieldOfView;
        glm::vec2 shift;
    };
    std::vector<Lens> lenses;
    for (Object* c : cameras) {
        c->setPosition(eye);
        c->setRotation(glm::quatLookAtLH(dir, glm::vec3(0.f, 1.f, 0.f)));
        Camera* cam = c->get<Camera>();
        lenses.push_back({cam, cam->fieldOfView, cam->lensShift});
        if (auto* f = c->get<CameraFraming>()) CameraFraming::apply(*cam, f->rest());
    }
    if (e_.render) e_.render();
    for (const Lens& l : lenses) {
        l.c->fieldOfView = l.fieldOfView;
        l.c->lensShift = l.shift;
    }
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        it->o->setLocalPosition(it->p);
        it->o->setLocalRotation(it->q);
    }
}

}  // namespace bp
