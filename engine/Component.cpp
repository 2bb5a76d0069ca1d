#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace iron {

Component::~Component() {
    MarkDead();
}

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
    Sched().invokes.emplace(name, id);
}

void Component::Invoke(const std::string& name, double delay) {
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
    if (id) Sched().routines.push_back(id);
}

void Component::StopAllCoroutines() {
    if (!scheduled_) return;
    auto ids = std::move(scheduled_->routines);
    scheduled_->routines.clear();
    for (uint64_t id : ids) Engine::Get().StopRoutine(id);
}

size_t Component::RunningRoutines() const {
    return scheduled_ ? scheduled_->routines.size() : 0;
}

}  // namespace iron
