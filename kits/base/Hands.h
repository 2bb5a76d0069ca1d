#pragma once

// What a character holds, for those who fight with it and against it, without knowing how it
// holds it: the character's own controller asks how its swing goes and whether it draws a bow,
// and every blow asks whether a shield takes part of it. The item manager (kits/items)
// answers; a character without one swings its controller's built-in weapon and holds no shield.
class Hands {
  public:
    // A swing with the melee weapon in hand (or with the bare hands), before the character's
    // own multipliers.
    struct Swing {
        float reach = 0;   // metres in front of the holder
        float arc = 0;     // whole degrees of the sweep
        float damage = 0;  // hit points a blow takes
        float time = 0;    // seconds from the start of a swing to the next one
    };

    virtual Swing MeleeSwing() const = 0;
    // A bow in hand: an attack looses an arrow instead of swinging.
    virtual bool HasBow() const = 0;
    // Looses an arrow with the bow in hand; false without one, without arrows or too soon.
    virtual bool Loose() = 0;
    // The share of a blow from the front that the shield in hand stops, 0 without one.
    virtual float BlockFraction() const = 0;

  protected:
    ~Hands() = default;
};
