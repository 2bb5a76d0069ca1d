#include "kits/items/I.h"
