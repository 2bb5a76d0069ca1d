#pragma once
#include <string>

namespace iron {

// Numbers as the console and field dumps show them: the shortest text that reads back as the
// same value, so 0.1f shows as 0.1 and 1e-7 as 1e-07.
std::string FormatNumber(double v);
std::string FormatFloat(float v);

}  // namespace iron
