#include <cstdio>

#include "app/Options.h"

namespace ironmane {

#ifndef IRONMANE_HAS_BACKEND
// Built without the window backend (it lives in backend/): only headless runs are possible.
int RunWindowed(const Options&) {
    std::fprintf(stderr, "ironmane: this build has no window backend; run with --headless\n");
    return 2;
}
#endif

}  // namespace ironmane
