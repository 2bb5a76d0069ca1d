#pragma once
// Work that the next frames need not wait for (painting textures ahead of a scene, making
// sounds). Behind one function so that a build without threads can run the job inline.
#include <functional>

namespace iron::backend {

// Runs job on a thread of its own, which nothing joins: the job must hold (shared) whatever it
// touches, and must not outlive it in meaning (its results are taken, or dropped, by the
// caller's next look).
void RunInBackground(std::function<void()> job);

}  // namespace iron::backend
