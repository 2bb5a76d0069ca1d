/*
 * Hands a job to a detached thread, or runs it inline under Emscripten.
 */
#include "backend/Background.h"

#include <thread>

namespace iron::backend {

void RunInBackground(std::function<void()> job) {
#ifdef __EMSCRIPTEN__
    job();
#else
    std::thread(std::move(job)).detach();
#endif
}

}  // namespace iron::backend
