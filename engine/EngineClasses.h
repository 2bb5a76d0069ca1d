#pragma once

namespace iron {
// Adds the engine's own component classes (widgets, colliders, sound) to the registry.
void RegisterEngineClasses();
}  // namespace iron
