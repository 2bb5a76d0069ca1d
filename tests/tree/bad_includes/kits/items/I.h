#include "kits/character/C.h"
