// Index of this file:
//   set-up                 Engine(), Get, Reset, content and build order
//   the frame              RunFrame (its order, step by step), starts, updates, delayed calls,
//                          routines, the physics phase, the update list
//   activation             Activate / Deactivate, components switched on and off
//   delayed calls, routines scheduling and stopping
//   objects                CreateObject, Instantiate, Destroy (deferred), DontDestroyOnLoad,
//                          teardown, ProcessDestroys
//   lookups                FindPath, ForEachObject, tags, components by class
//   scenes                 LoadScene (by name or index), asynchronous loads, building and
//                          replacing the active scene

#include "engine/Engine.h"

#include <algorithm>

#include "engine/AppConfig.h"
#include "engine/Content.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/MainThreadQueue.h"
#include "engine/Physics.h"
#include "engine/UI.h"

namespace iron {

namespace detail {
double ScaledNow() {
    return Engine::Get().time.time;
}
double UnscaledNow() {
    return Engine::Get().time.unscaledTime;
}
long long FrameNow() {
    return Engine::Get().time.frameCount;
}
}  // namespace detail

namespace {
std::unique_ptr<Engine>& Slot() {
    static std::unique_ptr<Engine> e;
    return e;
}
// Fixed steps allowed in one frame, so a long hitch does not snowball into more physics work.
constexpr int kMaxFixedStepsPerFrame = 5;
}  // namespace

Engine::Engine() {
    static uint64_t runs = 0;
    run_ = ++runs;
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    active_ = std::make_unique<Scene>("Untitled", -1);
}

Engine::~Engine() {
    // The list entries do not own their coroutine frames: free the ones still there when the
    // program ends (live routines, and dead ones not collected yet).
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
}

Engine& Engine::Get() {
    auto& s = Slot();
    if (!s) s.reset(new Engine());
    return *s;
}

void Engine::Reset() {
    auto& s = Slot();
    if (s) {
        // Tear the scenes down through the normal path so components get their callbacks.
        Engine& e = *s;
        auto teardownScene = [&](std::unique_ptr<Scene>& scene) {
            if (!scene) return;
            for (auto& r : scene->roots_) e.Teardown(r.get());
            scene->roots_.clear();
        };
        teardownScene(e.active_);
        teardownScene(e.persistent_);
        for (auto& r : e.routines_)
            if (r->handle) r->handle.destroy();
        e.routines_.clear();
    }
    s.reset(new Engine());
    MainThreadQueue::Drain();
    Input::Reset();
    Device::Reset();
}

void Engine::SetContent(std::shared_ptr<ContentLibrary> content) {
    content_ = std::move(content);
}

const std::vector<std::string>& Engine::BuildOrder() const {
    static const std::vector<std::string> none;
    return content_ ? content_->BuildOrder() : none;
}

int Engine::BuildIndexOf(const std::string& sceneName) const {
    auto& order = BuildOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == sceneName) return static_cast<int>(i);
    return -1;
}

// The frame, in one place. The order matters:
//  1. simulated services advance, then work handed over from other threads runs, so everything
//  after it sees a settled
//     state for the whole frame;
//  2. clocks advance, then asynchronous loads move on;
//  3. Start runs for components enabled since the last frame, before any of their updates;
//  4. physics steps (fixed updates, trigger and collision callbacks) come before Update, so
//     Update sees this frame's contacts;
//  5. Update, then the delayed calls and routines that fall due (so they see Update's state),
//     then LateUpdate, which cameras and followers use to react to everything that moved;
//  6. destruction happens only here, after every walk over the tree is over;
//  7. a scene load replaces the scene last, at the end of the frame.
void Engine::RunFrame(double unscaledDt) {
    AppHooks::RunFrameHooks(unscaledDt);
    MainThreadQueue::Drain();
    Input::BeginFrame();
    ImmediateGui::BeginFrame();

    time.unscaledDeltaTime = static_cast<float>(unscaledDt);
    time.deltaTime = static_cast<float>(unscaledDt * time.timeScale);
    time.unscaledTime += unscaledDt;
    time.time += unscaledDt * static_cast<double>(time.timeScale);
    time.frameCount++;

    AdvanceAsync();
    ProcessStarts();
    PhysicsPhase();
    RunUpdates(0);
    RunInvokes();
    RunRoutines();
    RunUpdates(1);
    ProcessDestroys();
    CompactUpdateList();
    ProcessSceneLoad();
}

void Engine::ProcessStarts() {
    // Start may enable further components; they wait for the next frame.
    auto pending = std::move(startPending_);
    startPending_.clear();
    for (Component* c : pending) {
        if (!c) continue;
        if (c->destroyPending_ || c->started_) continue;
        if (!c->inLists_) {
            continue;  // re-queued when it is enabled again
        }
        c->started_ = true;
        if (c->updateSlot_ >= 0) updateList_[c->updateSlot_].mask |= kStartedBit;
        c->Start();
    }
}

void Engine::RunUpdates(int phase) {
    const uint8_t want = kStartedBit | (phase == 0   ? kUpdateBit
                                        : phase == 1 ? kLateBit
                                                     : kFixedBit);
    size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
        // Read afresh each time: a callback may remove entries (never reorder them).
        const UpdateSlot& s = updateList_[i];
        if ((s.mask & want) != want || !s.c) continue;
        Component* c = s.c;
        if (phase == 0)
            c->Update();
        else if (phase == 1)
            c->LateUpdate();
        else
            c->FixedUpdate();
    }
}

void Engine::DropCallback(Component* c, uint8_t bit) {
    if (c->updateSlot_ >= 0 && c->updateSlot_ < static_cast<int>(updateList_.size()) &&
        updateList_[c->updateSlot_].c == c)
        updateList_[c->updateSlot_].mask &= static_cast<uint8_t>(~bit);
}

void Engine::RunInvokes() {
    // Calls scheduled by a call that runs now wait for the next frame, even with no delay.
    double now = time.time;
    uint64_t lastId = nextId_;
    while (!invokes_.empty()) {
        auto it = invokes_.begin();
        if (it->first > now) break;
        // Find the first due entry that existed when this phase began.
        while (it != invokes_.end() && it->first <= now && it->second.id >= lastId) ++it;
        if (it == invokes_.end() || it->first > now) break;
        PendingInvoke inv = std::move(it->second);
        invokeIndex_.erase(inv.id);
        invokes_.erase(it);
        if (inv.owner) {
            auto& pending = inv.owner->Sched().invokes;
            auto range = pending.equal_range(inv.name);
            for (auto r = range.first; r != range.second; ++r)
                if (r->second == inv.id) {
                    pending.erase(r);
                    break;
                }
        }
        if (inv.fn) inv.fn();
    }
}

void Engine::RunRoutines() {
    runningRoutines_ = true;
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* r = routines_[i].get();
        if (r->dead || !r->handle) continue;
        auto& w = r->handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::None:
                ready = true;
                break;
            case RoutineWait::Kind::NextFrame:
                ready = time.frameCount > w.frame;
                break;
            case RoutineWait::Kind::ScaledSeconds:
                ready = time.time >= w.until;
                break;
            case RoutineWait::Kind::UnscaledSeconds:
                ready = time.unscaledTime >= w.until;
                break;
            case RoutineWait::Kind::Until:
                ready = !w.predicate || w.predicate();
                break;
        }
        if (!ready) continue;
        w = RoutineWait{};
        r->handle.resume();
        if (r->handle.done()) StopRoutine(r->id);
    }
    runningRoutines_ = false;
    // Drop finished routines now that no one walks the list.
    // remove_if leaves its tail moved-from (null), not the dead entries, so their frames are
    // destroyed before the list is compacted.
    for (auto& r : routines_)
        if (r->dead && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    auto dead = [](auto& r) { return r->dead; };
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), dead), routines_.end());
}

void Engine::PhysicsPhase() {
    fixedAccumulator_ += time.deltaTime;
    int steps = 0;
    while (fixedAccumulator_ >= time.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= time.fixedDeltaTime;
        ++steps;
        time.inFixedStep = true;
        RunUpdates(2);
        time.inFixedStep = false;
        Physics::Step(*this);
    }
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;
    auto forced = std::move(forced_);
    forced_.clear();
    for (auto& f : forced) {
        // A volume or body switched off meanwhile takes part in nothing.
        if (!f.a || !f.b || !f.a->IsActiveAndEnabled() || !f.b->IsActiveAndEnabled()) continue;
        Physics::Deliver(*f.a, *f.b, f.trigger);
    }
}

void Engine::ForceTrigger(Collider* volume, Collider* other) {
    forced_.push_back({volume, other, true});
}
void Engine::ForceCollision(Collider* body, Collider* other) {
    forced_.push_back({body, other, false});
}

void Engine::CompactUpdateList() {
    if (!updateListDirty_) return;
    size_t w = 0;
    for (size_t i = 0; i < updateList_.size(); ++i) {
        UpdateSlot s = updateList_[i];
        if (!s.c) continue;
        s.c->updateSlot_ = static_cast<int>(w);
        updateList_[w++] = s;
    }
    updateList_.resize(w);
    updateListDirty_ = false;
}

size_t Engine::ActiveComponentCount() const {
    size_t n = 0;
    for (auto& s : updateList_)
        if (s.c) ++n;
    return n;
}

// --- activation -----------------------------------------------------------------------------

void Engine::OnActivationChanged(Object* obj, bool nowActive) {
    if (nowActive)
        Activate(obj);
    else
        Deactivate(obj);
}

void Engine::Activate(Object* obj) {
    if (!obj->activeSelf_ || obj->activeInHierarchy_ || obj->destroyPending_) return;
    bool parentActive =
        obj->parent_
            ? obj->parent_->activeInHierarchy_
            : (obj->scene_ && (obj->scene_ == active_.get() || obj->scene_ == persistent_.get()));
    if (!parentActive) return;
    // The whole subtree counts as active before any callback runs, so a parent's OnEnable can
    // start a delayed call or a routine on a child.
    std::vector<Ref<Object>> order;
    std::function<void(Object*)> mark = [&](Object* o) {
        if (!o->activeSelf_ || o->activeInHierarchy_ || o->destroyPending_) return;
        o->activeInHierarchy_ = true;
        order.emplace_back(o);
        for (auto& ch : o->children_) mark(ch.get());
    };
    mark(obj);
    for (auto& ref : order) {
        for (size_t i = 0; ref && ref->activeInHierarchy_ && i < ref->components_.size(); ++i) {
            Component* c = ref->components_[i].get();
            if (c->destroyPending_) continue;
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
                if (!ref || !ref->activeInHierarchy_) break;
            }
            if (c->enabled_ && !c->inLists_) ComponentOn(c);
        }
    }
}

void Engine::Deactivate(Object* obj) {
    if (!obj->activeInHierarchy_) return;
    obj->activeInHierarchy_ = false;
    for (size_t i = 0; i < obj->components_.size(); ++i) {
        Component* c = obj->components_[i].get();
        if (c->inLists_) ComponentOff(c);
        c->CancelInvoke();
        c->StopAllCoroutines();
    }
    for (size_t i = 0; i < obj->children_.size(); ++i) Deactivate(obj->children_[i].get());
}

void Engine::ComponentOn(Component* c) {
    c->inLists_ = true;
    c->updateSlot_ = static_cast<int>(updateList_.size());
    updateList_.push_back({c, static_cast<uint8_t>(kUpdateBit | kLateBit | kFixedBit |
                                                   (c->started_ ? kStartedBit : 0))});
    if (!c->started_) startPending_.push_back(c);
    c->OnEnable();
}

void Engine::ComponentOff(Component* c) {
    c->inLists_ = false;
    if (c->updateSlot_ >= 0 && c->updateSlot_ < static_cast<int>(updateList_.size()) &&
        updateList_[c->updateSlot_].c == c) {
        updateList_[c->updateSlot_] = {nullptr, 0};
        updateListDirty_ = true;
    }
    c->updateSlot_ = -1;
    for (auto& p : startPending_)
        if (p == c) p = nullptr;
    c->OnDisable();
}

void Engine::OnComponentEnabledChanged(Component* c) {
    if (!c->object_ || !c->object_->activeInHierarchy_ || c->destroyPending_) return;
    if (c->enabled_ && !c->inLists_) {
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        ComponentOn(c);
    } else if (!c->enabled_ && c->inLists_) {
        ComponentOff(c);
    }
}

void Engine::AttachComponent(Object* obj, Component* c) {
    if (!obj->activeInHierarchy_) return;
    c->awoken_ = true;
    c->Awake();
    if (c->enabled_ && !c->inLists_ && obj->activeInHierarchy_ && !c->destroyPending_)
        ComponentOn(c);
}

// --- delayed calls and routines ---------------------------------------------------------------

uint64_t Engine::ScheduleInvoke(Component* owner, const std::string& name, double delay,
                                std::function<void()> fn) {
    uint64_t id = nextId_++;
    auto it = invokes_.emplace(time.time + std::max(0.0, delay),
                               PendingInvoke{owner, name, std::move(fn), id});
    invokeIndex_[id] = it;
    return id;
}

void Engine::CancelInvoke(uint64_t id) {
    auto f = invokeIndex_.find(id);
    if (f == invokeIndex_.end()) return;
    invokes_.erase(f->second);
    invokeIndex_.erase(f);
}

uint64_t Engine::StartRoutine(Component* owner, Routine r) {
    Routine::Handle h = r.Release();
    if (!h) return 0;
    uint64_t id = nextId_++;
    auto state = std::make_unique<RoutineState>();
    state->id = id;
    state->owner = owner;
    state->handle = h;
    RoutineState* raw = state.get();
    routines_.push_back(std::move(state));
    routineIndex_[id] = raw;
    // A routine runs at once up to its first wait.
    h.resume();
    if (h.done()) {
        StopRoutine(id);
        if (!runningRoutines_) {
            auto it = std::find_if(routines_.begin(), routines_.end(),
                                   [&](auto& s) { return s.get() == raw; });
            if (it != routines_.end()) {
                (*it)->handle.destroy();
                routines_.erase(it);
            }
        }
        return 0;
    }
    return id;
}

void Engine::StopRoutine(uint64_t id) {
    auto f = routineIndex_.find(id);
    if (f == routineIndex_.end()) return;
    RoutineState* r = f->second;
    routineIndex_.erase(f);
    r->dead = true;
    if (r->owner) {
        auto& v = r->owner->Sched().routines;
        v.erase(std::remove(v.begin(), v.end(), id), v.end());
    }
    r->owner = nullptr;
    // The frame may be destroyed only when it is not the one running: a routine that stops
    // itself (through StopAllCoroutines) is still on the stack. The list walk drops it later.
}

// --- objects --------------------------------------------------------------------------------

Object* Engine::CreateObject(const std::string& name, Object* parent) {
    auto obj = std::make_unique<Object>(name);
    Object* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        raw->scene_ = parent->scene_;
        parent->children_.push_back(std::move(obj));
    } else {
        Scene* target = loading_ ? loading_ : active_.get();
        raw->scene_ = target;
        target->roots_.push_back(std::move(obj));
    }
    Activate(raw);
    return raw;
}

Object* Engine::Instantiate(const ObjectDesc& desc, Object* parent) {
    Scene* target = parent ? parent->scene_ : (loading_ ? loading_ : active_.get());
    try {
        TreeBuilder builder(content_.get(), target);
        auto obj = builder.Build(desc, parent);
        builder.Finish();
        Object* raw = obj.get();
        raw->parent_ = parent;
        if (parent)
            parent->children_.push_back(std::move(obj));
        else
            target->roots_.push_back(std::move(obj));
        Activate(raw);
        return raw;
    } catch (const ContentError& e) {
        Log::Write(std::string("Could not create ") + desc.name + ": " + e.what());
        return nullptr;
    }
}

Object* Engine::Instantiate(const std::string& templateName, Object* parent) {
    if (!content_) {
        Log::Write("Could not create " + templateName + ": no content is loaded");
        return nullptr;
    }
    try {
        auto desc = content_->TemplateDesc(templateName);
        return Instantiate(*desc, parent);
    } catch (const ContentError& e) {
        Log::Write(std::string("Could not create ") + templateName + ": " + e.what());
        return nullptr;
    }
}

Object* Engine::Instantiate(const std::string& templateName, const glm::vec3& position,
                            const glm::quat& rotation, Object* parent) {
    if (!content_) return nullptr;
    try {
        ObjectDesc desc = *content_->TemplateDesc(templateName);
        // Place before it wakes, so its creation callbacks see where it stands.
        desc.position = position;
        desc.euler = glm::degrees(glm::eulerAngles(rotation));
        return Instantiate(desc, parent);
    } catch (const ContentError& e) {
        Log::Write(std::string("Could not create ") + templateName + ": " + e.what());
        return nullptr;
    }
}

void Engine::Destroy(Object* obj, double delay) {
    if (!obj || obj->destroyPending_) return;
    if (delay > 0) {
        delayedDestroys_.push_back({time.time + delay, Ref<Object>(obj)});
        return;
    }
    std::function<void(Object*)> mark = [&](Object* o) {
        o->destroyPending_ = true;
        for (auto& c : o->children_) mark(c.get());
    };
    mark(obj);
    destroyQueue_.push_back(Ref<Object>(obj));
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroyPending_) return;
    c->destroyPending_ = true;
    componentDestroyQueue_.push_back(Ref<Component>(c));
}

void Engine::DontDestroyOnLoad(Object* obj) {
    if (!obj) return;
    while (obj->parent_) obj = obj->parent_;
    if (obj->scene_ == persistent_.get()) return;
    Scene* from = obj->scene_;
    if (!from) return;
    auto& roots = from->roots_;
    for (auto it = roots.begin(); it != roots.end(); ++it) {
        if (it->get() != obj) continue;
        std::unique_ptr<Object> owned = std::move(*it);
        roots.erase(it);
        std::function<void(Object*)> setScene = [&](Object* o) {
            o->scene_ = persistent_.get();
            o->persistent_ = true;
            for (auto& c : o->children_) setScene(c.get());
        };
        setScene(obj);
        persistent_->roots_.push_back(std::move(owned));
        return;
    }
}

void Engine::Teardown(Object* obj) {
    // Callbacks first, for the whole subtree, while every object still exists.
    std::function<void(Object*)> disable = [&](Object* o) {
        o->destroyPending_ = true;
        if (o->activeInHierarchy_) {
            o->activeInHierarchy_ = false;
            for (auto& c : o->components_)
                if (c->inLists_) ComponentOff(c.get());
        }
        for (auto& ch : o->children_) disable(ch.get());
    };
    disable(obj);
    std::function<void(Object*)> destroy = [&](Object* o) {
        for (auto& c : o->components_) {
            c->CancelInvoke();
            c->StopAllCoroutines();
            if (c->awoken_) c->OnDestroy();
            c->MarkDead();
        }
        for (auto& ch : o->children_) destroy(ch.get());
        o->MarkDead();
    };
    destroy(obj);
}

void Engine::DestroyNow(Object* obj) {
    Teardown(obj);
    std::vector<std::unique_ptr<Object>>* owner = nullptr;
    if (obj->parent_)
        owner = &obj->parent_->children_;
    else if (obj->scene_)
        owner = &obj->scene_->roots_;
    if (!owner) return;
    for (auto it = owner->begin(); it != owner->end(); ++it)
        if (it->get() == obj) {
            std::unique_ptr<Object> dying = std::move(*it);
            owner->erase(it);
            break;  // freed here
        }
}

void Engine::DestroyComponentNow(Component* c) {
    Object* o = c->object_;
    if (c->inLists_) ComponentOff(c);
    c->CancelInvoke();
    c->StopAllCoroutines();
    if (c->awoken_) c->OnDestroy();
    auto& v = o->components_;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == c) {
            std::unique_ptr<Component> dying = std::move(*it);
            v.erase(it);
            break;
        }
}

void Engine::ProcessDestroys() {
    if (!delayedDestroys_.empty()) {
        auto due = std::stable_partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                         [&](auto& d) { return d.first > time.time; });
        std::vector<Ref<Object>> now;
        for (auto it = due; it != delayedDestroys_.end(); ++it) now.push_back(it->second);
        delayedDestroys_.erase(due, delayedDestroys_.end());
        for (auto& r : now)
            if (r) Destroy(r.get());
    }
    // A destroyed callback may destroy more; loop until the queues are empty.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            bool ownerGoing = c->object_ && c->object_->destroyPending_;
            if (!ownerGoing) DestroyComponentNow(c);
        }
        auto refs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& r : refs)
            if (r) DestroyNow(r.get());
    }
}

// --- lookups --------------------------------------------------------------------------------

Object* Scene::FindPath(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->Name() != first || r->IsDestroyed()) continue;
        if (slash == std::string::npos) return r.get();
        if (Object* o = r->FindPath(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

Object* Engine::FindPath(const std::string& path) const {
    if (Object* o = active_->FindPath(path)) return o;
    return persistent_->FindPath(path);
}

void Engine::ForEachObject(const std::function<void(Object*)>& fn) const {
    std::function<void(Object*)> walk = [&](Object* o) {
        if (o->IsDestroyed()) return;
        fn(o);
        for (size_t i = 0; i < o->children_.size(); ++i) walk(o->children_[i].get());
    };
    for (size_t i = 0; i < active_->roots_.size(); ++i) walk(active_->roots_[i].get());
    for (size_t i = 0; i < persistent_->roots_.size(); ++i) walk(persistent_->roots_[i].get());
}

std::vector<Object*> Engine::FindObjectsWithTag(const std::string& tag) const {
    std::vector<Object*> out;
    ForEachObject([&](Object* o) {
        if (o->ActiveInHierarchy() && o->CompareTag(tag)) out.push_back(o);
    });
    return out;
}

Object* Engine::FindWithTag(const std::string& tag) const {
    auto all = FindObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

Component* Engine::FindComponentByClass(const std::string& className, bool activeOnly) const {
    Component* found = nullptr;
    ForEachObject([&](Object* o) {
        if (found) return;
        Component* c = FindComponentOn(o, className);
        if (c && (!activeOnly || c->IsActiveAndEnabled())) found = c;
    });
    return found;
}

// --- scenes ---------------------------------------------------------------------------------

bool Engine::LoadScene(const std::string& name) {
    if (BuildIndexOf(name) < 0) {
        Log::Write("Scene '" + name + "' is not in the build order");
        return false;
    }
    pendingSceneName_ = name;
    AppHooks::RunSceneRequestHooks(name);
    return true;
}

bool Engine::LoadScene(int buildIndex) {
    auto& order = BuildOrder();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size())) {
        Log::Write("No scene with build index " + std::to_string(buildIndex));
        return false;
    }
    pendingSceneName_ = order[buildIndex];
    AppHooks::RunSceneRequestHooks(pendingSceneName_);
    return true;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    auto& order = BuildOrder();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(order.size())) {
        Log::Write("No scene with build index " + std::to_string(buildIndex));
        return nullptr;
    }
    return LoadSceneAsync(order[buildIndex]);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Write("Scene '" + name + "' is not in the build order");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = name;
    op->buildIndex = index;
    asyncOps_.push_back(op);
    AppHooks::RunSceneRequestHooks(name);
    return op;
}

bool Engine::SceneLoadPending() const {
    return !pendingSceneName_.empty() || !asyncOps_.empty();
}

void Engine::AdvanceAsync() {
    // Preparing a scene (reading and checking its content) is spread over a few frames so the
    // loading screen keeps moving; activation then waits for the caller's switch.
    for (auto& op : asyncOps_) {
        if (op->isDone) continue;
        op->framesLoading++;
        if (!op->desc && op->error.empty()) {
            try {
                op->desc = std::const_pointer_cast<ObjectDesc>(content_->SceneDesc(op->sceneName));
            } catch (const ContentError& e) {
                op->error = e.what();
                Log::Write(std::string("Scene load failed: ") + e.what());
            }
        }
        float target = std::min(0.9f, 0.3f * static_cast<float>(op->framesLoading));
        // The window may still be painting the scene's textures and warming its drawing; the
        // loading screen stays up for that, but never much more than a second.
        constexpr int kMaxHeldFrames = 60;
        if (target >= 0.9f && op->framesLoading < kMaxHeldFrames && !AppHooks::SceneReady())
            target = 0.85f;
        if (op->progress < target) op->progress = target;
        if (op->progress >= 0.9f) op->progress = 0.9f;
    }
}

void Engine::ProcessSceneLoad() {
    std::string name;
    std::shared_ptr<AsyncOperation> op;
    for (auto it = asyncOps_.begin(); it != asyncOps_.end(); ++it) {
        auto& a = *it;
        if (!a->error.empty()) {
            asyncOps_.erase(it);
            break;
        }
        if (a->progress >= 0.9f && a->allowSceneActivation && a->desc) {
            op = a;
            asyncOps_.erase(it);
            break;
        }
    }
    if (op) {
        name = op->sceneName;
        pendingSceneName_.clear();
    } else if (!pendingSceneName_.empty()) {
        name = pendingSceneName_;
        pendingSceneName_.clear();
    } else {
        return;
    }
    std::string err = LoadSceneNow(name);
    if (!err.empty()) Log::Write("Scene load failed: " + err);
    if (op) {
        op->progress = 1.0f;
        op->isDone = true;
    }
}

std::unique_ptr<Scene> Engine::BuildScene(const std::string& name, const ObjectDesc& desc) {
    auto scene = std::make_unique<Scene>(name, BuildIndexOf(name));
    loading_ = scene.get();
    try {
        TreeBuilder builder(content_.get(), scene.get());
        for (auto& child : desc.children) {
            auto root = builder.Build(child, nullptr);
            builder.sceneRoots.push_back(root.get());
            scene->roots_.push_back(std::move(root));
        }
        builder.Finish();
    } catch (...) {
        loading_ = nullptr;
        // Nothing of a half-built scene ever runs; drop it without callbacks.
        throw;
    }
    loading_ = nullptr;
    return scene;
}

void Engine::ReplaceActiveScene(std::unique_ptr<Scene> next) {
    // The old scene goes first, so singletons of the new one are not overwritten by the old
    // scene's teardown.
    auto old = std::move(active_);
    active_ = std::move(next);
    if (old) {
        for (auto& r : old->roots_) Teardown(r.get());
        old->roots_.clear();
    }
    for (size_t i = 0; i < active_->roots_.size(); ++i) Activate(active_->roots_[i].get());
    if (onSceneLoaded) onSceneLoaded();
}

std::string Engine::LoadSceneNow(const std::string& name) {
    if (!content_) return "no content is loaded";
    try {
        auto desc = content_->SceneDesc(name);
        auto scene = BuildScene(name, *desc);
        ReplaceActiveScene(std::move(scene));
        return "";
    } catch (const ContentError& e) {
        return e.what();
    }
}

}  // namespace iron
