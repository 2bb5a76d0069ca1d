#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Registry.h"

namespace iron {

Component::~Component() { MarkDead(); }

void Component::Update() { Engine::Get().DropCallback(this, Engine::kUpdateBit); }
void Component::LateUpdate() { Engine::Get().DropCallback(this, Engine::kLateBit); }
void Component::FixedUpdate() { Engine::Get().DropCallback(this, Engine::kFixedBit); }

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
    invokes_.emplace(name, id);
}

void Component::Invoke(const std::string& name, double delay) {
    const OperationInfo* op = classInfo_ ? Registry::Get().FindOperation(classInfo_, name, 0) : nullptr;
    if (!op) {
        Log::Write("Invoke: " + ClassName() + " has no operation " + name);
        return;
    }
    Invoke(name, delay, [this, op] {
        LiveContext ctx;
        op->invoke(classInfo_->castComponent(this), {}, ctx);
    });
}

void Component::CancelInvoke(const std::string& name) {
    auto range = invokes_.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) Engine::Get().CancelInvoke(it->second);
    invokes_.erase(range.first, range.second);
}

void Component::CancelInvoke() {
    for (auto& [n, id] : invokes_) Engine::Get().CancelInvoke(id);
    invokes_.clear();
}

bool Component::IsInvoking(const std::string& name) const { return invokes_.count(name) > 0; }

void Component::StartCoroutine(Routine r) {
    if (!object_ || !object_->ActiveInHierarchy()) return;
    uint64_t id = Engine::Get().StartRoutine(this, std::move(r));
    if (id) routines_.push_back(id);
}

void Component::StopAllCoroutines() {
    auto ids = std::move(routines_);
    routines_.clear();
    for (uint64_t id : ids) Engine::Get().StopRoutine(id);
}

size_t Component::RunningRoutines() const { return routines_.size(); }

}  // namespace iron
