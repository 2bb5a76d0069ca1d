#pragma once
#include <string>

#include "engine/Object.h"

namespace iron {

// Addresses of objects as the automation console and controls write them:
//   Root/Child/Grandchild   a path of names in the loaded scenes or among the survivors
//   @Class                  the object of the first active-and-enabled component of that class
//                           (else the first one at all)
//   @Class.field            the object a reference field of that component names
//   @Class.field[i]         element i of a list of references
//   ADDR/#k                 child k of ADDR; ADDR/Name descends by name
Object* ResolveAddress(const std::string& address, std::string* error);
// The component that "@Class" addresses.
Component* FindClassInstance(const std::string& className);

}  // namespace iron
