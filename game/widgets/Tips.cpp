/*
 * Fetches the text component afresh on each call, replacing whatever the field held, and writes
 * one space into it.
 */
#include "game/widgets/Tips.h"

#include "engine/Registrar.h"

void Tips::ShowTip() {
    text = GetComponent<iron::Text>();
    if (text) text->SetText(" ");
}

static void RegisterTips() {
    iron::Registry::Get()
        .Class<Tips>("Tips")
        .Field("text", &Tips::text)
        .Field("tips", &Tips::tips)
        .Op("ShowTip", &Tips::ShowTip);
}
IRON_REGISTER_CLASSES(RegisterTips);
