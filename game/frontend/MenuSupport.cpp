/*
 * Gives the menu screens their shared helpers: the click sound, the free-coin payment, the
 * messages, label shortening and store addresses. They keep no state of their own, and an unset
 * audio source or dialog is skipped.
 */
#include "game/frontend/MenuSupport.h"

#include "engine/Object.h"
#include "engine/UI.h"
#include "game/progress/PlayerPrefsManager.h"
#include "game/widgets/InfoDialoge.h"

namespace menu {

void PlayClick(const iron::Ref<iron::AudioSource>& source) {
    if (!source || !source->IsActiveAndEnabled()) return;
    source->PlayOneShot(source->clip.empty() ? "click" : source->clip);
}

void PayFreeCoins(const iron::Ref<InfoDialoge>& dialog) {
    // The amount stands here and in the message, so change both together.
    PlayerPrefsManager::SetCash(100);
    if (dialog) dialog->ShowInformation("You received 100 coins");
}

void TellNoVideo(const iron::Ref<InfoDialoge>& dialog) {
    if (dialog) dialog->ShowInformation("No video found! Try again later.");
}

std::string ShortenForLabel(const std::string& text, int maxCodePoints) {
    if (maxCodePoints <= 0) return text;
    const auto limit = static_cast<size_t>(maxCodePoints);
    if (iron::Utf8Length(text) <= limit) return text;
    // The ellipsis is one code point and takes one place: "Commander" with a limit of 5 becomes
    // "Comm" and the ellipsis.
    return iron::Utf8Prefix(text, limit - 1) + "\xE2\x80\xA6";
}

std::string EncodeQueryValue(const std::string& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that c >> 4 stays within 0 to 15 for bytes from 128 up. A space becomes %20.
    for (unsigned char c : value) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string StoreDetailsPage(const std::string& packageId) {
    return "https://play.google.com/store/apps/details?id=" + EncodeQueryValue(packageId);
}

}  // namespace menu
