#include "game/a/A.h"
