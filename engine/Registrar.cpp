/*
 * Collects registration functions in two lists during static initialisation, then runs them on
 * request: engine classes, plain registrations, extensions.
 */
#include "engine/Registrar.h"

#include <vector>

#include "engine/EngineClasses.h"

namespace iron {

namespace {
// A function-local static exists from its first use, so registrars in other source files can push
// during static initialisation.
std::vector<void (*)()>& Pending() {
    static std::vector<void (*)()> v;
    return v;
}
std::vector<void (*)()>& PendingExtensions() {
    static std::vector<void (*)()> v;
    return v;
}
}  // namespace

Registrar::Registrar(void (*fn)()) {
    Pending().push_back(fn);
}

Registrar::Registrar(void (*fn)(), Phase phase) {
    (phase == Phase::Extensions ? PendingExtensions() : Pending()).push_back(fn);
}

void Registrar::RunAll() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineClasses();
    for (auto fn : Pending()) fn();
    for (auto fn : PendingExtensions()) fn();
}

}  // namespace iron
