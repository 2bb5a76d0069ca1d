#include "game/widgets/TextTyper.h"

#include "engine/Registrar.h"

namespace {

// Bytes of the UTF-8 sequence starting at AT; a stray or cut byte counts as one.
size_t CodePointLength(const std::string& s, size_t at) {
    auto lead = static_cast<unsigned char>(s[at]);
    size_t len = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 1;
    if (at + len > s.size()) return 1;
    for (size_t i = 1; i < len; ++i)
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80) return 1;
    return len;
}

}  // namespace

void TextTyper::SetLabel(const std::string& s) {
    if (textt) textt->SetText(s);
}

void TextTyper::StartTexting(std::string s) {
    myText = std::move(s);
    SetLabel("");
    Invoke("Method", 0.5);
}

void TextTyper::StartTexting(std::string s, float startDelay) {
    StopAllCoroutines();
    SetLabel("");
    myText = std::move(s);
    // A start still waiting from an earlier call would type the text a second time, letters
    // interleaved ("TThhee"), when two levels are picked within the delay.
    CancelInvoke("Method");
    Invoke("Method", startDelay);
}

void TextTyper::Stop() {
    StopAllCoroutines();
}

void TextTyper::Method() {
    StartCoroutine(TypeText());
}

iron::Routine TextTyper::TypeText() {
    // The text as it stood when typing began; a later StartTexting does not change this run.
    const std::string text = myText;
    // Characters are due at fixed steps from the first one, so waiting for the next frame
    // never adds up over a long text: 20 characters at 0.2 s take 3.8 s, whatever the frame
    // rate. (A hair of slack keeps float noise of the clock from costing a whole frame.)
    const double start = iron::Time().time;
    double due = start;
    for (size_t at = 0; at < text.size();) {
        size_t len = CodePointLength(text, at);
        if (textt) textt->SetText(textt->text + text.substr(at, len));
        if (audioSource) audioSource->PlayOneShot(typingSound);
        at += len;
        due += letterPause;
        co_await iron::WaitForSeconds{due - iron::Time().time - 1e-6};
    }
}

iron::Routine TextTyper::DisableAfterASecond() {
    co_await iron::WaitForSeconds{1.0};
    SetEnabled(false);
}

void TextTyper::Update() {
    std::string shown = textt ? textt->text : std::string();
    if (shown == myText) StartCoroutine(DisableAfterASecond());
}

static void RegisterTextTyper() {
    iron::Registry::Get()
        .Class<TextTyper>("TextTyper")
        .Field("textt", &TextTyper::textt)
        .Field("letterPause", &TextTyper::letterPause)
        .Field("audioSource", &TextTyper::audioSource)
        .Field("typingSound", &TextTyper::typingSound)
        .Field("myText", &TextTyper::myText)
        .Op("StartTexting", static_cast<void (TextTyper::*)(std::string)>(&TextTyper::StartTexting))
        .Op("StartTexting",
            static_cast<void (TextTyper::*)(std::string, float)>(&TextTyper::StartTexting))
        .Op("Stop", &TextTyper::Stop)
        .Op("Method", &TextTyper::Method);
}
IRON_REGISTER_CLASSES(RegisterTextTyper);
