#include "game/b/B.h"
