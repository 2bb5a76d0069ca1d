#pragma once

// What the kits measure a character's body by. The templates' figures are built to these (a
// 1.8 m body standing on its feet), and the player, the AI and the bot all shoot from the same
// place on it.
namespace body {

// Where a bow is drawn: the height of the shoulder above the feet.
constexpr float kShoulderHeight = 1.45f;
// Arrows leave this far in front of the body, clear of its own collider.
constexpr float kArrowLead = 0.5f;

}  // namespace body
