#pragma once

// The simulated ad networks and analytics services, owned for the whole run: created when the
// game starts (from the command line's ads mode, seed and save folder), advanced once a frame,
// and stopped at exit before the objects their handlers point at go away.
namespace AdsServices {

// The start hook: creates both services (once per run), makes them current, registers the
// `ads` and `analytics` console commands and the frame hook.
void Start();
// The `ads` and `analytics` console commands, answered from the current services.
void RegisterConsoleCommands();
// Advances the current ad platform by one frame (the frame hook).
void Pump(double unscaledSeconds);
// Adds the frame hook once per run; Start does it, tests that bring their own platform too.
void InstallFrameHook();
// Stops the ad networks' worker; also registered to run at exit.
void Shutdown();

}  // namespace AdsServices
