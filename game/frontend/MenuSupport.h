#pragma once
#include <string>

#include "engine/Audio.h"
#include "engine/Ref.h"

class InfoDialoge;

// Small rules the menu screens share.
namespace menu {

// Menu controls click before they act. The sound setting switches the click source's object
// off, so a source that is not active and enabled stays silent.
void PlayClick(const iron::Ref<iron::AudioSource>& source);

// The free-coins videos of the menus: a paid one adds 100 coins and says so; when no network
// has one, the player is told so.
void PayFreeCoins(const iron::Ref<InfoDialoge>& dialog);
void TellNoVideo(const iron::Ref<InfoDialoge>& dialog);

// Labels show a player's text (a name of any length or script) shortened to maxCodePoints:
// the first maxCodePoints - 1 code points and an ellipsis. Code points are a rough stand-in
// for glyph width, good enough for labels laid out with room for the widest glyphs.
// maxCodePoints <= 0 leaves the text whole.
std::string ShortenForLabel(const std::string& text, int maxCodePoints);

// Percent-encodes a value for the query of an address: everything but letters, digits and
// "-._~" is written as %XX, so scene data cannot add parameters or leave the page.
std::string EncodeQueryValue(const std::string& value);

// The app store's details page of the app with that package identifier.
std::string StoreDetailsPage(const std::string& packageId);

}  // namespace menu
