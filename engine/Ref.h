#pragma once
#include <memory>

namespace iron {

// Scene objects and components can be destroyed while other code still holds pointers to them
// (a singleton from the previous scene, a field naming an object that was destroyed). Every
// such pointer is held as a Ref, which reads as null once its target is gone.
struct Lifetime {
    bool alive = true;
};

class Trackable {
  public:
    Trackable() : lifetime_(std::make_shared<Lifetime>()) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { lifetime_->alive = false; }
    const std::shared_ptr<Lifetime>& LifetimeHandle() const { return lifetime_; }
    // Marks the target dead before its memory goes, so callbacks run during teardown already
    // see it as gone.
    void MarkDead() { lifetime_->alive = false; }

  private:
    std::shared_ptr<Lifetime> lifetime_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }
    Ref& operator=(T* p) {
        Reset(p);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset(nullptr);
        return *this;
    }
    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // Whether it was ever set, even if the target has gone since.
    bool WasSet() const { return life_ != nullptr; }

  private:
    void Reset(T* p) {
        ptr_ = p;
        life_ = p ? static_cast<const Trackable*>(p)->LifetimeHandle() : nullptr;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<Lifetime> life_;
};

}  // namespace iron
