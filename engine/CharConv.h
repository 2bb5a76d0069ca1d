#pragma once
// Floating-point std::from_chars and std::to_chars, with a fallback where the standard library
// lacks them (the web build's libc++). The fallback keeps their contract: plain decimal or
// exponent text only (no spaces, no plus sign, no hex, no inf/nan words), and the shortest %g
// text that reads back as the same double.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace iron {

namespace detail {

inline std::from_chars_result FromCharsFallback(const char* first, const char* last,
                                                double& value) {
    auto digit = [](const char* p) { return std::isdigit(static_cast<unsigned char>(*p)) != 0; };
    const char* p = first;
    if (p < last && *p == '-') ++p;
    const char* digits = p;
    while (p < last && digit(p)) ++p;
    bool whole = p > digits;
    bool fraction = false;
    if (p < last && *p == '.') {
        const char* f = ++p;
        while (p < last && digit(p)) ++p;
        fraction = p > f;
    }
    if (!whole && !fraction) return {first, std::errc::invalid_argument};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < last && (*e == '-' || *e == '+')) ++e;
        const char* d = e;
        while (e < last && digit(e)) ++e;
        if (e > d) p = e;  // "1e" reads as 1 followed by "e", as from_chars does
    }
    std::string text(first, p);
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
    if (v == HUGE_VAL || v == -HUGE_VAL) return {p, std::errc::result_out_of_range};
    value = v;
    return {p, std::errc()};
}

inline std::to_chars_result ToCharsFallback(char* first, char* last, double value) {
    char buf[40];
    for (int prec = 1; prec <= 17; ++prec) {
        std::snprintf(buf, sizeof buf, "%.*g", prec, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    size_t n = std::strlen(buf);
    if (n > size_t(last - first)) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, n);
    return {first + n, std::errc()};
}

}  // namespace detail

inline std::from_chars_result FromChars(const char* first, const char* last, double& value) {
#if defined(__EMSCRIPTEN__)
    return detail::FromCharsFallback(first, last, value);
#else
    return std::from_chars(first, last, value, std::chars_format::general);
#endif
}

inline std::to_chars_result ToChars(char* first, char* last, double value) {
#if defined(__EMSCRIPTEN__)
    return detail::ToCharsFallback(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

}  // namespace iron
