#include "sdk/S.h"
