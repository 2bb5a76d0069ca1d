#pragma once
// The kit classes the HUD drives: the player's item manager, shooter and bow, the climbing,
// swimming and action triggers whose notifications reach it, the character and the mount.
#include "kits/actions/Actions.h"
#include "kits/base/Health.h"
#include "kits/character/Climbing.h"
#include "kits/character/Swimming.h"
#include "kits/character/ThirdPersonCamera.h"
#include "kits/character/ThirdPersonController.h"
#include "kits/combat/Bow.h"
#include "kits/horse/HorseMount.h"
#include "kits/items/ItemManager.h"
