/*
 * Turns the level's colliders into a flat grid of free and blocked cells and finds walking routes
 * across it with A*. Build has to run first: it fixes the bounds and fills blocked_, which the
 * queries then only read, so a collider that moves or appears later counts only after another
 * Build. Points are 2D with y holding the world's z, and a place off the grid counts as blocked.
 * FindPath moves both ends to free ground with NearestFree, searches cell by cell, then uses Clear
 * to thin the result.
 */
#include "game/autoplay/NavGrid.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "engine/Engine.h"
#include "engine/Physics.h"
#include "game/gameplay/triggers/DontTouchThisObject.h"
#include "kits/base/Health.h"
#include "kits/horse/HorseMount.h"

namespace {

// Climbs from the object to the root, so a collider on a child object is judged by whatever
// carries it.
bool CarriedByMover(const iron::Object* o) {
    for (; o; o = o->Parent())
        if (o->GetComponent<Health>() || o->GetComponent<HorseMount>() ||
            o->GetComponent<FootstepTrigger>())
            return true;
    return false;
}

}  // namespace

bool NavGrid::IsObstacle(const iron::Collider& c) {
    const iron::Object* o = c.GetObject();
    if (!o || !o->ActiveInHierarchy() || !c.Enabled()) return false;
    // The one volume that loses the level when touched is an obstacle like a wall.
    if (c.isTrigger) return o->GetComponent<DontTouchThisObject>() != nullptr;
    return !CarriedByMover(o);
}

// With 0.5 cells an offset of 1.3 gives 2.6 and so cell 2, while -0.2 gives cell -1. Results run
// from -1 to the cell count, so callers must check the bounds before indexing.
glm::ivec2 NavGrid::CellOf(glm::vec2 p) const {
    // Off the grid (NaN and infinities included) is the cell just outside it: an int never
    // holds what a float beyond it does.
    auto index = [this](float offset, int cells) {
        float f = std::floor(offset / cell_);
        if (!(f >= -1.0f)) return -1;
        return f > static_cast<float>(cells) ? cells : static_cast<int>(f);
    };
    return {index(p.x - lo_.x, w_), index(p.y - lo_.y, h_)};
}

glm::vec2 NavGrid::CentreOf(glm::ivec2 c) const {
    return lo_ + (glm::vec2(c) + 0.5f) * cell_;
}

void NavGrid::Build(glm::vec2 lo, glm::vec2 hi, float feetY, const Options& opt) {
    cell_ = opt.cell;
    feetY_ = feetY;
    lo_ = lo;
    // Bounds that are no numbers, or wider than any level, give an empty grid (every place
    // outside it) rather than an int overflow or all the memory there is.
    float cols = std::ceil((hi.x - lo.x) / cell_), rows = std::ceil((hi.y - lo.y) / cell_);
    bool sound = std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(feetY) && cell_ > 0 &&
                 cols <= kMaxCells && rows <= kMaxCells;
    w_ = sound ? std::max(1, static_cast<int>(cols)) : 0;
    h_ = sound ? std::max(1, static_cast<int>(rows)) : 0;
    hi_ = lo_ + glm::vec2(w_, h_) * cell_;
    blocked_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0);
    if (!sound) return;
    for (iron::Collider* c : iron::Engine::Get().Colliders()) {
        if (!c || !IsObstacle(*c)) continue;
        glm::vec3 centre = c->WorldCenter(), half = c->WorldHalfExtents();
        float bottom = centre.y - half.y, top = centre.y + half.y;
        // For feet at 0 and the default options, a box whose top is at 0.4 is stepped over and one
        // whose bottom is at 2 is walked under.
        if (top <= feetY + opt.stepHeight || bottom >= feetY + opt.headHeight) continue;
        float r = opt.agentRadius;
        bool round = c->shape != iron::Collider::Shape::Box;
        // Obstacles are grown by the agent's radius, so that the searches can treat the walker as
        // a point.
        glm::vec2 mid(centre.x, centre.z), ext(half.x + r, half.z + r);
        glm::ivec2 a = CellOf(mid - ext), b = CellOf(mid + ext);
        // A collider wholly off one side leaves an empty range here, such as 0 to -1, and the
        // loops don't run.
        a = glm::max(a, glm::ivec2(0));
        b = glm::min(b, glm::ivec2(w_ - 1, h_ - 1));
        for (int z = a.y; z <= b.y; ++z)
            for (int x = a.x; x <= b.x; ++x) {
                glm::vec2 p = CentreOf({x, z});
                if (round) {
                    // Spheres and upright capsules: a disc on the ground.
                    if (glm::length(p - mid) > half.x + r) continue;
                } else if (std::abs(p.x - mid.x) > ext.x || std::abs(p.y - mid.y) > ext.y) {
                    continue;
                }
                blocked_[static_cast<size_t>(z * w_ + x)] = 1;
            }
    }
}

bool NavGrid::Contains(glm::vec2 p) const {
    glm::ivec2 c = CellOf(p);
    return c.x >= 0 && c.y >= 0 && c.x < w_ && c.y < h_;
}

bool NavGrid::Blocked(glm::vec2 p) const {
    glm::ivec2 c = CellOf(p);
    if (c.x < 0 || c.y < 0 || c.x >= w_ || c.y >= h_) return true;
    return CellBlocked(c.x, c.y);
}

bool NavGrid::Clear(glm::vec2 a, glm::vec2 b) const {
    if (!Contains(a) || !Contains(b)) return false;
    float len = glm::length(b - a);
    // Samples lie at most half a cell apart: a length of 3 with 0.5 cells gives 12 steps and 13
    // samples. At least one step avoids dividing by zero when both ends are equal.
    int steps = std::max(1, static_cast<int>(std::ceil(len / (cell_ * 0.5f))));
    for (int i = 0; i <= steps; ++i) {
        glm::vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
        if (Blocked(p)) return false;
    }
    return true;
}

// Searches square rings outwards and stops at the first one with a free cell. When none has one, p
// comes back still blocked, so callers must test the result, as FindPath does.
glm::vec2 NavGrid::NearestFree(glm::vec2 p, float maxDist) const {
    if (!Blocked(p)) return p;
    glm::ivec2 c = CellOf(p);
    // No farther than across the whole grid, however far was asked (an infinity, NaN: none).
    float across = static_cast<float>(std::max(w_, h_));
    float reach = std::ceil(maxDist / cell_);
    int rings = reach >= 0.0f ? static_cast<int>(std::min(reach, across)) : 0;
    for (int r = 1; r <= rings; ++r) {
        float best = 1e9f;
        glm::vec2 found{0};
        bool any = false;
        for (int dz = -r; dz <= r; ++dz)
            for (int dx = -r; dx <= r; ++dx) {
                if (std::max(std::abs(dx), std::abs(dz)) != r) continue;
                glm::ivec2 q = c + glm::ivec2(dx, dz);
                if (q.x < 0 || q.y < 0 || q.x >= w_ || q.y >= h_ || CellBlocked(q.x, q.y)) continue;
                glm::vec2 centre = CentreOf(q);
                float d = glm::length(centre - p);
                if (d < best) {
                    best = d;
                    found = centre;
                    any = true;
                }
            }
        if (any) return found;
    }
    return p;
}

std::vector<glm::vec2> NavGrid::FindPath(glm::vec2 a, glm::vec2 b) const {
    std::vector<glm::vec2> out;
    if (w_ <= 0 || h_ <= 0) return out;
    a = NearestFree(a, 2.0f);
    b = NearestFree(b, 4.0f);
    glm::ivec2 s = CellOf(a), g = CellOf(b);
    auto inside = [&](glm::ivec2 c) { return c.x >= 0 && c.y >= 0 && c.x < w_ && c.y < h_; };
    if (!inside(s) || !inside(g) || CellBlocked(s.x, s.y) || CellBlocked(g.x, g.y)) return out;
    if (Clear(a, b)) return {b};
    const size_t n = static_cast<size_t>(w_) * static_cast<size_t>(h_);
    std::vector<float> cost(n, 1e30f);
    std::vector<int> from(n, -1);
    auto index = [&](glm::ivec2 c) { return c.y * w_ + c.x; };
    // The cost in cells with nothing in the way: 5 across and 2 down is 3 straight and 2 diagonal
    // steps, about 5.83. It must not exceed the true cost, or the route found could be longer than
    // needed.
    auto heuristic = [&](glm::ivec2 c) {
        int dx = std::abs(c.x - g.x), dz = std::abs(c.y - g.y);
        return static_cast<float>(std::max(dx, dz)) +
               0.41421356f * static_cast<float>(std::min(dx, dz));
    };
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[static_cast<size_t>(index(s))] = 0;
    open.push({heuristic(s), index(s)});
    static const int kDx[8] = {1, -1, 0, 0, 1, 1, -1, -1};
    static const int kDz[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    bool reached = false;
    while (!open.empty()) {
        auto [f, i] = open.top();
        open.pop();
        glm::ivec2 c(i % w_, i / w_);
        float here = cost[static_cast<size_t>(i)];
        // A cell is queued again when a cheaper way to it is found, and its old entry stays
        // behind. If one queued at 5 was later reached for 4.4, the entry for 5 is dropped here;
        // the small margin keeps float rounding from dropping a valid one.
        if (f - heuristic(c) > here + 1e-3f) continue;  // a stale entry
        if (c == g) {
            reached = true;
            break;
        }
        for (int k = 0; k < 8; ++k) {
            glm::ivec2 q(c.x + kDx[k], c.y + kDz[k]);
            if (!inside(q) || CellBlocked(q.x, q.y)) continue;
            // No cutting corners past a blocked cell.
            if (k >= 4 && (CellBlocked(c.x + kDx[k], c.y) || CellBlocked(c.x, c.y + kDz[k])))
                continue;
            float step = k < 4 ? 1.0f : 1.41421356f;
            size_t qi = static_cast<size_t>(index(q));
            if (here + step < cost[qi]) {
                cost[qi] = here + step;
                from[qi] = i;
                open.push({here + step + heuristic(q), index(q)});
            }
        }
    }
    if (!reached) return out;
    std::vector<glm::vec2> cells;
    // The start keeps its -1, as no way back to it can cost less than 0, and so ends the walk.
    for (int i = index(g); i != -1; i = from[static_cast<size_t>(i)])
        cells.push_back(CentreOf({i % w_, i / w_}));
    std::reverse(cells.begin(), cells.end());
    cells.back() = b;
    // Keep only the corners: from each kept point, jump to the farthest one in plain sight.
    glm::vec2 at = a;
    size_t k = 0;
    // If cells 0 to 6 are in sight and 7 is not, 6 is kept and the scan goes on from 7. Cell k is
    // taken without a test: it is a's own cell or the next step after the last kept one, which the
    // search has already allowed.
    while (k < cells.size()) {
        size_t far = k;
        while (far + 1 < cells.size() && Clear(at, cells[far + 1])) ++far;
        out.push_back(cells[far]);
        at = cells[far];
        k = far + 1;
    }
    return out;
}
