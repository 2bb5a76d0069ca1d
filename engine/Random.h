#pragma once
#include <cstdint>
#include <random>

namespace iron {

// The engine's one uniform random generator; seeded from the command line so runs repeat.
class Random {
  public:
    static void Seed(uint64_t seed);
    // A float in [min, max].
    static float Range(float min, float max);
    // An int in [min, max) like the engines games are used to; min when the range is empty.
    static int Range(int min, int max);
    static float Value();  // [0, 1]
    static std::mt19937_64& Generator();
};

}  // namespace iron
