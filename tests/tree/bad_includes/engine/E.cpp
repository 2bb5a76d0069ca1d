#include <vector>

#include "game/a/A.h"
