/*
 * Builds the networks' error texts and parses, formats and cleans the text they exchange. The
 * functions keep no state between calls, and the two error builders list the accepted names
 * through Join.
 */
#include "sdk/SimDetail.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/CharConv.h"

namespace sdk::detail {

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) {
        if (!out.empty()) out += ", ";
        out += i;
    }
    return out;
}

std::string UnknownFormat(std::string_view network, const std::string& format,
                          const std::vector<std::string>& formats) {
    return std::string(network) + " has no format '" + format + "' (" + Join(formats) + ")";
}

std::string UnknownEvent(std::string_view network, const std::string& format,
                         const std::string& event, const std::vector<std::string>& events) {
    return "unknown event '" + event + "' for " + std::string(network) + " " + format + " (" +
           Join(events) + ")";
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    // The parse must use up the whole text, so "1x" fails on ptr, and the isfinite test turns away
    // values that parse but are no usable amount, such as "inf".
    auto [ptr, ec] = iron::FromChars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string FormatNumber(double value) {
    char buffer[64];
    auto [ptr, ec] = iron::ToChars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0";
    return std::string(buffer, ptr);
}

std::string SafeText(const std::string& text) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) return text;
    // Writing the text as JSON replaces the bad bytes, and parsing that JSON again removes the
    // quotes and escapes the writing added. Pure ASCII is valid UTF-8 already and skips the round
    // trip.
    const std::string dumped =
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(dumped).get<std::string>();
}

// Leading blanks are dropped and the rest is split at the first gap alone: " 2.5  gold coins"
// gives "2.5" and "gold coins". "10" gives "10" and an empty second part, and a blank text gives
// two empty parts.
std::pair<std::string, std::string> SplitFirstWord(std::string_view text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    const auto gap = text.find(' ');
    if (gap == std::string_view::npos) return {std::string(text), {}};
    std::string_view rest = text.substr(gap);
    const auto restStart = rest.find_first_not_of(' ');
    return {std::string(text.substr(0, gap)), restStart == std::string_view::npos
                                                  ? std::string()
                                                  : std::string(rest.substr(restStart))};
}

}  // namespace sdk::detail
