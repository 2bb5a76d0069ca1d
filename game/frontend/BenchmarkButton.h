#pragma once
#include <functional>
#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/UI.h"

// The settings panel's benchmark: the button has the game in a window play the benchmark level
// with the bot (the quality chosen on the panel, unpaced), and the panel opens again on the
// figures when the menu comes back.
class BenchmarkButton : public iron::Component {
  public:
    iron::Ref<iron::Text> result;
    iron::Ref<iron::AudioSource> buttonAudioSource;

    void OnEnable() override;
    void Run();

    // Set by the game in a window: starts a run; false when none can start now.
    static inline std::function<bool()> startRun;
    // The summary of the last run of this process; empty before the first.
    static inline std::string lastFigures;
};
