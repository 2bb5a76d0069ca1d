#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small helpers the simulated networks share; not part of the SDK's API.
namespace sdk::detail {

std::string Join(const std::vector<std::string>& items);
std::string UnknownFormat(std::string_view network, const std::string& format,
                          const std::vector<std::string>& formats);
std::string UnknownEvent(std::string_view network, const std::string& format,
                         const std::string& event, const std::vector<std::string>& events);
// A whole-text decimal number ("1", "2.5"); nothing for "", "1x", "nan" or "inf".
std::optional<double> ParseNumber(std::string_view text);
// The number as the networks write it in messages: "10", "2.5".
std::string FormatNumber(double value);
// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, so that JSON made
// from it can always be written.
std::string SafeText(const std::string& text);
// Splits "AMOUNT TYPE" at the first run of blanks.
std::pair<std::string, std::string> SplitFirstWord(std::string_view text);

}  // namespace sdk::detail
