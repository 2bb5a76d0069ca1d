#pragma once
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"

namespace iron {

class Object;
class Collider;
struct ClassInfo;

// Game behaviour lives in components. The engine calls:
//   Awake      once, when the object is first active in the hierarchy
//   OnEnable   each time the component becomes active and enabled
//   Start      once, before its first Update, if it is active and enabled by then
//   Update / LateUpdate / FixedUpdate, OnTriggerEnter / OnCollisionEnter: only while active
//              and enabled
//   OnDisable  each time active-and-enabled ends (also on destruction)
//   OnDestroy  when the object or the component is destroyed, if Awake ran
class Component : public Trackable {
  public:
    Component() = default;
    ~Component() override;

    // Components of one size (in practice, of one class) come from blocks of their own, so a
    // frame's walk over thousands of them reads memory in order instead of across the heap.
    // Addresses never move, so pointers and Refs stay valid; freed places are reused by the
    // next component of that size.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void* operator new(std::size_t size, std::align_val_t align) {
        return ::operator new(size, align);
    }
    static void operator delete(void* p, std::size_t size, std::align_val_t align) noexcept {
        ::operator delete(p, size, align);
    }

    Object* GetObject() const { return object_; }
    Object* gameObject() const { return object_; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyPending_; }
    // The registered class of this component ("" when unregistered).
    const std::string& ClassName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults tell the engine this class does not use the callback, so large scenes pay
    // only for the callbacks their components have.
    virtual void Update();
    virtual void LateUpdate();
    virtual void FixedUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnCollisionEnter(Collider& /*other*/) {}

    // Named delayed calls, on scaled game time. They end when the object is deactivated or
    // destroyed; a disabled component keeps them.
    void Invoke(const std::string& name, double delay, std::function<void()> fn);
    // By operation name: calls the registered zero-argument operation of this class.
    void Invoke(const std::string& name, double delay);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Routines: started at once up to their first wait, stopped with the object's deactivation.
    void StartCoroutine(Routine r);
    void StopAllCoroutines();
    size_t RunningRoutines() const;

    template <class T>
    T* GetComponent() const;

  private:
    friend class Object;
    friend class Engine;
    friend class TreeBuilder;
    Object* object_ = nullptr;
    const ClassInfo* classInfo_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool inLists_ = false;  // counted as active and enabled
    bool destroyPending_ = false;
    int updateSlot_ = -1;
    // Pending calls and routines live aside, made on first use: most components never schedule
    // anything, and keeping the component small keeps a frame's walk over many of them in cache.
    struct Scheduled {
        std::multimap<std::string, uint64_t> invokes;  // name -> pending call id
        std::vector<uint64_t> routines;
    };
    std::unique_ptr<Scheduled> scheduled_;
    Scheduled& Sched() {
        if (!scheduled_) scheduled_ = std::make_unique<Scheduled>();
        return *scheduled_;
    }
};

}  // namespace iron
