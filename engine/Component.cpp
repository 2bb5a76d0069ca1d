/*
 * Gives components their memory, their enabled state and their delayed calls and routines. Memory
 * comes from a pool sorted by size, while timing belongs to the engine: a component keeps just the
 * ids it was handed, so that it can cancel its own work later. The default per-frame callbacks
 * report themselves as unused when they are first reached.
 */
#include "engine/Component.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace iron {

namespace {

// Free places per 16-byte size class, carved from 64 KiB blocks that are never given back: the
// next scene reuses them. In sanitised builds a free place is poisoned, so a use after free of
// a component is still caught.
class ComponentPool {
  public:
    // Sizes from 1 to 1024 bytes fall into classes 1 to 64.
    static constexpr std::size_t kGrain = 16, kLargest = 1024, kBlock = 64 * 1024;

    static ComponentPool& Get() {
        // Never destroyed: components of static lifetime may be freed at exit after it.
        static ComponentPool* pool = new ComponentPool();
        return *pool;
    }
    // The place handed out is a whole class wide: 40 bytes give class (40 + 15) / 16 = 3, which is
    // 48 bytes.
    void* Allocate(std::size_t size) {
        std::size_t k = ClassOf(size);
        std::lock_guard lock(mutex_);
        std::vector<void*>& free = free_[k];
        if (free.empty()) Refill(k);
        void* p = free.back();
        free.pop_back();
        Unpoison(p, k * kGrain);
        return p;
    }
    // The size must be the one given to Allocate, or the place lands in another class's list.
    // Component's virtual destructor makes delete pass the size of the real class.
    void Release(void* p, std::size_t size) noexcept {
        std::size_t k = ClassOf(size);
        std::lock_guard lock(mutex_);
        Poison(p, k * kGrain);
        free_[k].push_back(p);
    }

  private:
    static std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }
    void Refill(std::size_t k) {
        std::size_t bytes = k * kGrain;
        auto* block = static_cast<unsigned char*>(::operator new(kBlock));
        blocks_.push_back(block);
        // For class 3 this is 65536 / 48 = 1365 places, with 16 bytes left over at the end.
        std::size_t n = kBlock / bytes;
        // Taken from the back: components made one after another sit one after another.
        std::vector<void*>& free = free_[k];
        free.reserve(free.size() + n);
        for (std::size_t i = n; i-- > 0;) {
            Poison(block + i * bytes, bytes);
            free.push_back(block + i * bytes);
        }
    }
    static void Poison(void* p, std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_POISON_MEMORY_REGION(p, bytes);
#else
        (void)p, (void)bytes;
#endif
    }
    static void Unpoison(void* p, std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
        ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
        (void)p, (void)bytes;
#endif
    }
    std::mutex mutex_;
    // Indexed by class directly, hence the extra element for class 64; entry 0 stays empty because
    // an object's size is never 0.
    std::vector<void*> free_[kLargest / kGrain + 1];
    std::vector<unsigned char*> blocks_;
};

}  // namespace

void* Component::operator new(std::size_t size) {
    // operator delete must apply this same limit, since a place has to go back to where it came
    // from.
    if (size > ComponentPool::kLargest) return ::operator new(size);
    return ComponentPool::Get().Allocate(size);
}

void Component::operator delete(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size > ComponentPool::kLargest) return ::operator delete(p, size);
    ComponentPool::Get().Release(p, size);
}

Component::~Component() {
    MarkDead();
}

// Reached when a class has no Update of its own. An override must not call this version, or it
// gives up its own callback.
void Component::Update() {
    Engine::Get().DropCallback(this, Engine::kUpdateBit);
}
void Component::LateUpdate() {
    Engine::Get().DropCallback(this, Engine::kLateBit);
}
void Component::FixedUpdate() {
    Engine::Get().DropCallback(this, Engine::kFixedBit);
}

void Component::SetEnabled(bool enabled) {
    // A repeated value stops here, so the engine hears of real changes only.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Engine::Get().OnComponentEnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->ActiveInHierarchy() && !destroyPending_;
}

const std::string& Component::ClassName() const {
    static const std::string none;
    return classInfo_ ? classInfo_->name : none;
}

void Component::Invoke(const std::string& name, double delay, std::function<void()> fn) {
    // Like the engines this mirrors, an object that is not active runs no delayed calls.
    if (!object_ || !object_->ActiveInHierarchy()) return;
    uint64_t id = Engine::Get().ScheduleInvoke(this, name, delay, std::move(fn));
    // A multimap, so several pending calls may share one name and CancelInvoke(name) ends them
    // together.
    Sched().invokes.emplace(name, id);
}

void Component::Invoke(const std::string& name, double delay) {
    // Looked up now rather than when the delay ends, so a wrong name is logged at the call that
    // made it.
    const OperationInfo* op =
        classInfo_ ? Registry::Get().FindOperation(classInfo_, name, 0) : nullptr;
    if (!op) {
        Log::Write("Invoke: " + ClassName() + " has no operation " + name);
        return;
    }
    Invoke(name, delay, [this, op] {
        LiveContext ctx;
        try {
            CallOperationOn(this, classInfo_, op, {}, ctx);
        } catch (const FieldError& e) {
            // A failing operation is logged here, so its FieldError does not travel up into the
            // code that runs delayed calls.
            Log::Write("Invoke: " + ClassName() + "." + op->name + ": " + e.what());
        }
    });
}

void Component::CancelInvoke(const std::string& name) {
    if (!scheduled_) return;
    auto& invokes = scheduled_->invokes;
    auto range = invokes.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) Engine::Get().CancelInvoke(it->second);
    invokes.erase(range.first, range.second);
}

void Component::CancelInvoke() {
    if (!scheduled_) return;
    for (auto& [n, id] : scheduled_->invokes) Engine::Get().CancelInvoke(id);
    scheduled_->invokes.clear();
}

bool Component::IsInvoking(const std::string& name) const {
    return scheduled_ && scheduled_->invokes.count(name) > 0;
}

void Component::StartCoroutine(Routine r) {
    if (!object_ || !object_->ActiveInHierarchy()) return;
    uint64_t id = Engine::Get().StartRoutine(this, std::move(r));
    // An id of 0 stands for no routine left to stop, so it is not recorded.
    if (id) Sched().routines.push_back(id);
}

void Component::StopAllCoroutines() {
    if (!scheduled_) return;
    // The list is moved out first, so the loop does not depend on the member if stopping a routine
    // changes it.
    auto ids = std::move(scheduled_->routines);
    scheduled_->routines.clear();
    for (uint64_t id : ids) Engine::Get().StopRoutine(id);
}

size_t Component::RunningRoutines() const {
    return scheduled_ ? scheduled_->routines.size() : 0;
}

}  // namespace iron
