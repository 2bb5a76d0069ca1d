/*
 * Draws its numbers from one shared 64-bit Mersenne Twister, which starts from a fixed seed, so
 * runs that never call Seed repeat too.
 */
#include "engine/Random.h"

namespace iron {
namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 g(12345);
    return g;
}
}  // namespace

void Random::Seed(uint64_t seed) {
    Gen().seed(seed);
}
std::mt19937_64& Random::Generator() {
    return Gen();
}

float Random::Range(float min, float max) {
    if (max < min) std::swap(min, max);
    std::uniform_real_distribution<float> d(min, max);
    return d(Gen());
}

int Random::Range(int min, int max) {
    // An empty range returns before drawing, so the sequence does not advance.
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Gen());
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace iron
