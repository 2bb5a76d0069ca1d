#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace iron {
class Object;
class Collider;
}  // namespace iron

// The walkable ground of a level as the bot sees it: a grid of cells on the x/z plane, a cell
// blocked where a solid collider stands between the feet and the head of someone at FEETY.
// Characters and horses are not obstacles (they move); trigger volumes are walked through, except
// the ones that must not be touched.
class NavGrid {
  public:
    struct Options {
        float cell = 0.5f;
        float agentRadius = 0.45f;
        float stepHeight = 0.45f;  // a ledge lower than this is walked onto
        float headHeight = 1.8f;
    };

    // Rasterises the colliders inside [lo, hi] (x, z) for someone whose feet are at FEETY.
    void Build(glm::vec2 lo, glm::vec2 hi, float feetY, const Options& opt);
    void Build(glm::vec2 lo, glm::vec2 hi, float feetY) { Build(lo, hi, feetY, Options{}); }

    bool Contains(glm::vec2 p) const;
    bool Blocked(glm::vec2 p) const;
    // True when the straight line from A to B crosses no blocked cell.
    bool Clear(glm::vec2 a, glm::vec2 b) const;
    // The free cell centre nearest to P within MAXDIST, or P when it is free or none is found.
    glm::vec2 NearestFree(glm::vec2 p, float maxDist) const;
    // A shortest 8-connected path from A to B, shortened to the corners that need turning.
    // Empty when B cannot be reached from A within the grid.
    std::vector<glm::vec2> FindPath(glm::vec2 a, glm::vec2 b) const;

    int Width() const { return w_; }
    int Height() const { return h_; }
    float FeetY() const { return feetY_; }
    glm::vec2 Lo() const { return lo_; }
    glm::vec2 Hi() const { return hi_; }
    // Cells along a side at the most: a level is a few hundred metres across.
    static constexpr float kMaxCells = 8192;
    // Whether COLLIDER counts as an obstacle at all (solid, not a character or a horse).
    static bool IsObstacle(const iron::Collider& c);

  private:
    bool CellBlocked(int x, int z) const { return blocked_[static_cast<size_t>(z * w_ + x)] != 0; }
    glm::ivec2 CellOf(glm::vec2 p) const;
    glm::vec2 CentreOf(glm::ivec2 c) const;
    float cell_ = 0.5f;
    float feetY_ = 0;
    glm::vec2 lo_{0}, hi_{0};
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> blocked_;
};
