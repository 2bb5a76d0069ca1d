#pragma once

namespace iron {

// Subsystems add their classes to the registry from a function registered here at static
// initialisation; the game calls RunAll once at start. (The game's code is linked as object
// files, so these registrations are never dropped by the linker.)
class Registrar {
  public:
    explicit Registrar(void (*fn)());
    // Runs every registration once (later calls do nothing), engine classes first.
    static void RunAll();
};

}  // namespace iron

#define IRON_REGISTER_CLASSES(fn) static ::iron::Registrar iron_registrar_##fn(fn)
