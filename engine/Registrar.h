#pragma once

namespace iron {

// Subsystems add their classes to the registry from a function registered here at static
// initialisation; the game calls RunAll once at start. (The game's code is linked as object
// files, so these registrations are never dropped by the linker.)
class Registrar {
  public:
    explicit Registrar(void (*fn)());
    // Extensions of classes registered elsewhere (a game's hook operations on a kit's
    // classes) run after every class registration, whatever the order of the object files.
    enum class Phase { Classes, Extensions };
    Registrar(void (*fn)(), Phase phase);
    // Runs every registration once (later calls do nothing), engine classes first.
    static void RunAll();
};

}  // namespace iron

#define IRON_REGISTER_CLASSES(fn) static ::iron::Registrar iron_registrar_##fn(fn)
#define IRON_REGISTER_EXTENSIONS(fn) \
    static ::iron::Registrar iron_registrar_##fn(fn, ::iron::Registrar::Phase::Extensions)
