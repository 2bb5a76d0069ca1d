#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "sdk/AdTypes.h"

namespace sdk {

// What every simulated network offers the platform: its name, its formats, their state, the
// console's events and its banners. The operations ending in Locked are called with the
// simulation's lock held and must not call game handlers (they queue events instead).
class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    virtual std::string_view Name() const = 0;
    // The formats `ads state` lists for this network, in order.
    virtual std::vector<std::string> Formats() const = 0;
    virtual FormatState StateLocked(const std::string& format) const = 0;
    // Raises a console event. Returns the empty text on success, else the reason it failed.
    virtual std::string ConsoleEventLocked(const std::string& format, const std::string& event,
                                           const std::string& arg) = 0;
    virtual std::vector<BannerStrip> BannersLocked() const { return {}; }
};

}  // namespace sdk
