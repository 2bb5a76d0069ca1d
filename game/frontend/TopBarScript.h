#pragma once
#include "engine/Engine.h"
#include "engine/UI.h"

// The bar across the top of the menu screens: the player's coins and name.
class TopBarScript : public iron::Component {
  public:
    iron::Ref<iron::Text> nameText;
    iron::Ref<iron::Text> cashText;
    // A name longer than this many code points shows shortened with an ellipsis; the label's
    // rect is laid out to hold this many of the widest glyphs.
    int nameMaxCodePoints = 14;

    void OnEnable() override { Initialization(); }
    // Reads the coins and the name from the store; the screens call it after every change.
    void Initialization();
};
