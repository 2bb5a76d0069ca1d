#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"

namespace iron {

class ContentLibrary;
struct ObjectDesc;
class Collider;

// A loaded scene: its root objects. The objects that survive scene loads live in a scene of
// their own that is never unloaded.
class Scene {
  public:
    Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<Object>>& Roots() const { return roots_; }
    Object* FindPath(const std::string& path) const;

  private:
    friend class Engine;
    friend class Object;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<Object>> roots_;
};

// An asynchronous scene load. progress climbs to 0.9 while the scene is prepared and stays
// there until activation is allowed; the new scene then replaces the current one at the end
// of a frame and the operation is done (progress 1).
class AsyncOperation {
  public:
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;

  private:
    friend class Engine;
    std::string sceneName;
    int buildIndex = -1;
    std::shared_ptr<ObjectDesc> desc;
    int framesLoading = 0;
    std::string error;
};

struct TimeState {
    float timeScale = 1.0f;
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // seconds since start
    float deltaTime = 0;      // scaled step of the current frame
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    long long frameCount = 0;
    int targetFrameRate = 60;
    bool inFixedStep = false;
};

class Engine {
  public:
    static Engine& Get();
    ~Engine();
    // Drops every scene, object, delayed call and routine and starts a new run (tests).
    static void Reset();
    // Tells one run from the next (each Reset starts a new one), for state kept per frame
    // outside the engine.
    uint64_t Run() const { return run_; }

    TimeState time;

    // Content and build order.
    void SetContent(std::shared_ptr<ContentLibrary> content);
    ContentLibrary* Content() const { return content_.get(); }
    const std::vector<std::string>& BuildOrder() const;
    int BuildIndexOf(const std::string& sceneName) const;

    // The frame: see Engine.cpp for the order of its phases.
    void RunFrame(double unscaledDt);
    bool QuitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

    // Scenes.
    Scene* ActiveScene() const { return active_.get(); }
    Scene* PersistentScene() const { return persistent_.get(); }
    // Replaces the active scene at the end of this frame. False when no such scene exists.
    bool LoadScene(const std::string& name);
    bool LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads a scene at once, outside the frame (start of the game, tests). Empty on success,
    // otherwise the content error.
    std::string LoadSceneNow(const std::string& name);
    bool SceneLoadPending() const;
    // The scene being built, so objects created while it loads land in it.
    Scene* LoadingScene() const { return loading_; }

    // Objects.
    Object* CreateObject(const std::string& name, Object* parent = nullptr);
    // Builds an object tree from content and activates it (under parent, or as a root of the
    // active scene).
    Object* Instantiate(const ObjectDesc& desc, Object* parent = nullptr);
    Object* Instantiate(const std::string& templateName, Object* parent = nullptr);
    Object* Instantiate(const std::string& templateName, const glm::vec3& position,
                        const glm::quat& rotation, Object* parent = nullptr);
    void Destroy(Object* obj, double delay = 0);
    void Destroy(Component* c);
    void DontDestroyOnLoad(Object* obj);
    Object* FindPath(const std::string& path) const;
    std::vector<Object*> FindObjectsWithTag(const std::string& tag) const;
    Object* FindWithTag(const std::string& tag) const;
    // Visits every object of the loaded scenes (active scene first, then persistent), in tree
    // order.
    void ForEachObject(const std::function<void(Object*)>& fn) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    Component* FindComponentByClass(const std::string& className, bool activeOnly) const;

    // Used by Object and Component.
    void OnActivationChanged(Object* obj, bool nowActive);
    void OnComponentEnabledChanged(Component* c);
    void AttachComponent(Object* obj, Component* c);
    uint64_t ScheduleInvoke(Component* owner, const std::string& name, double delay,
                            std::function<void()> fn);
    void CancelInvoke(uint64_t id);
    uint64_t StartRoutine(Component* owner, Routine r);
    void StopRoutine(uint64_t id);
    size_t PendingInvokeCount() const { return invokes_.size(); }
    size_t RoutineCount() const { return routines_.size(); }
    size_t ActiveComponentCount() const;
    static constexpr uint8_t kUpdateBit = 1, kLateBit = 2, kFixedBit = 4, kStartedBit = 8;
    // A component's class has no use for this frame callback; stop calling it.
    void DropCallback(Component* c, uint8_t bit);

    // Physics bookkeeping (see Physics.h).
    std::vector<Collider*>& Colliders() { return colliders_; }
    // Makes OBJ's collider enter VOLUME's trigger (or hit it, for solid bodies) in the next
    // physics phase, whatever the shapes say.
    void ForceTrigger(Collider* volume, Collider* other);
    void ForceCollision(Collider* body, Collider* other);

    // Hooks for the running backend.
    std::function<void()> onSceneLoaded;

  private:
    Engine();
    uint64_t run_ = 0;
    void ProcessStarts();
    void RunUpdates(int phase);
    void RunInvokes();
    void RunRoutines();
    void PhysicsPhase();
    void ProcessDestroys();
    void ProcessSceneLoad();
    void AdvanceAsync();
    void Activate(Object* obj);
    void Deactivate(Object* obj);
    void ComponentOn(Component* c);
    void ComponentOff(Component* c);
    void DestroyNow(Object* obj);
    void DestroyComponentNow(Component* c);
    void Teardown(Object* obj);
    void CompactUpdateList();
    std::unique_ptr<Scene> BuildScene(const std::string& name, const ObjectDesc& desc);
    void ReplaceActiveScene(std::unique_ptr<Scene> next);

    std::shared_ptr<ContentLibrary> content_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    Scene* loading_ = nullptr;
    bool quitRequested_ = false;

    // Active, enabled components with the callbacks they still want, kept in one flat array so
    // a frame walks it without touching components that have nothing to do.
    struct UpdateSlot {
        Component* c;
        uint8_t mask;
    };
    std::vector<UpdateSlot> updateList_;
    bool updateListDirty_ = false;
    std::vector<Component*> startPending_;

    struct PendingInvoke {
        Component* owner;
        std::string name;
        std::function<void()> fn;
        uint64_t id;
    };
    std::multimap<double, PendingInvoke> invokes_;
    std::unordered_map<uint64_t, std::multimap<double, PendingInvoke>::iterator> invokeIndex_;
    uint64_t nextId_ = 1;

    struct RoutineState {
        uint64_t id;
        Component* owner;
        Routine::Handle handle;
        bool dead = false;
    };
    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::unordered_map<uint64_t, RoutineState*> routineIndex_;
    bool runningRoutines_ = false;

    std::vector<std::pair<double, Ref<Object>>> delayedDestroys_;
    // Refs: a queued object can go with an ancestor destroyed before its turn.
    std::vector<Ref<Object>> destroyQueue_;
    // Held by reference: a scene's teardown can free a queued component before the queue runs.
    std::vector<Ref<Component>> componentDestroyQueue_;

    std::vector<Collider*> colliders_;
    double fixedAccumulator_ = 0;
    struct ForcedContact {
        Ref<Collider> a, b;
        bool trigger;
    };
    std::vector<ForcedContact> forced_;

    // Scene loading.
    std::string pendingSceneName_;
    std::shared_ptr<AsyncOperation> pendingAsync_;
    std::vector<std::shared_ptr<AsyncOperation>> asyncOps_;
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject([&](Object* o) {
        if (found || (!includeInactive && !o->ActiveInHierarchy())) return;
        if (auto* t = o->GetComponent<T>()) found = t;
    });
    return found;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject([&](Object* o) {
        if (!includeInactive && !o->ActiveInHierarchy()) return;
        for (auto& c : o->Components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    });
    return out;
}

// Short forms for game code.
inline TimeState& Time() {
    return Engine::Get().time;
}

}  // namespace iron
