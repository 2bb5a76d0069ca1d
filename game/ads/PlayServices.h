#pragma once
#include "engine/Engine.h"

// Marks the long-lived services object that the start-up creates. It carries no behaviour of
// its own; the object lives on through every scene so later services have a home.
class PlayServices : public iron::Component {};
