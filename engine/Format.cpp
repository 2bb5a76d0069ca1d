/*
 * Prints with rising precision until the text parses back to the same value: 0.1f stops at six
 * digits, while 1.0 / 3 needs sixteen.
 */
#include "engine/Format.h"

#include <cstdio>
#include <cstdlib>

namespace iron {

std::string FormatNumber(double v) {
    // Negative zero also equals 0, so it loses its sign here.
    if (v == 0) return "0";
    char buf[40];
    for (int prec = 6; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

std::string FormatFloat(float v) {
    if (v == 0) return "0";
    char buf[40];
    for (int prec = 6; prec <= 9; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
}

}  // namespace iron
