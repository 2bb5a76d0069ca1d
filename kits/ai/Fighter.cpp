/*
 * Plans walking routes round walls and runs the moment-to-moment actions of a fighting character:
 * closing in, timing a blow, shooting and posing. Approach walks straight while its last wall
 * check was clear, and otherwise follows waypoints from nav::FindPath, which it keeps between
 * frames together with the time and target of the plan. StartSwing and SwingDue work as a pair:
 * the first arms a blow, and the second has to be polled until it reports the blow once. Animate
 * reads the same swing start time, so the pose follows the blow.
 */
#include "kits/ai/Fighter.h"

#include <algorithm>
#include <cmath>
#include <queue>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "kits/base/Health.h"
#include "kits/combat/Bow.h"

namespace nav {
namespace {
constexpr int kMaxCells = 96;
}

// Runs an A* search over a flat grid of cells, then thins the cells found to a few waypoints.
// Obstacles are judged at the height of A's feet only.
std::vector<glm::vec3> FindPath(const glm::vec3& a, const glm::vec3& b, const motion::Body& body,
                                const iron::Object* self) {
    glm::vec2 lo = glm::min(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)) - glm::vec2(12.0f);
    glm::vec2 hi = glm::max(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)) + glm::vec2(12.0f);
    // The 12 m margin leaves room to go round walls beyond either end. Cells are 0.5 m until the
    // longer side passes 48 m, then grow to keep the count bounded: ends 10 m apart along x give a
    // 34 by 24 m area and 69 by 49 cells.
    float cell = std::max(0.5f, std::max(hi.x - lo.x, hi.y - lo.y) / kMaxCells);
    int nx = std::min(kMaxCells, static_cast<int>(std::ceil((hi.x - lo.x) / cell)) + 1);
    int nz = std::min(kMaxCells, static_cast<int>(std::ceil((hi.y - lo.y) / cell)) + 1);
    std::vector<uint8_t> blocked(static_cast<size_t>(nx * nz), 0);
    float feet = a.y;
    // Each static solid marks the cells its footprint, grown by the body, covers.
    for (iron::Collider* c : iron::Engine::Get().Colliders()) {
        if (!motion::Solid(c, self) || motion::OnCharacter(c)) continue;
        glm::vec3 ctr = c->WorldCenter(), h = c->WorldHalfExtents();
        // A solid low enough to step onto, or one that starts above the head, does not stand in
        // the way.
        if (ctr.y + h.y <= feet + body.stepHeight || ctr.y - h.y >= feet + body.height) continue;
        float grow = body.radius + 0.05f;
        int x0 = std::max(0, static_cast<int>(std::floor((ctr.x - h.x - grow - lo.x) / cell)));
        int x1 = std::min(nx - 1, static_cast<int>(std::ceil((ctr.x + h.x + grow - lo.x) / cell)));
        int z0 = std::max(0, static_cast<int>(std::floor((ctr.z - h.z - grow - lo.y) / cell)));
        int z1 = std::min(nz - 1, static_cast<int>(std::ceil((ctr.z + h.z + grow - lo.y) / cell)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                float px = lo.x + x * cell, pz = lo.y + z * cell;
                // The index range was rounded outwards, so each cell's point is tested again
                // against the exact grown footprint.
                if (std::abs(px - ctr.x) <= h.x + grow && std::abs(pz - ctr.z) <= h.z + grow)
                    blocked[static_cast<size_t>(z * nx + x)] = 1;
            }
    }
    auto cellOf = [&](const glm::vec3& p) {
        int x = std::clamp(static_cast<int>(std::round((p.x - lo.x) / cell)), 0, nx - 1);
        int z = std::clamp(static_cast<int>(std::round((p.z - lo.y) / cell)), 0, nz - 1);
        return z * nx + x;
    };
    // Standing right against a wall puts a body's own cell inside the grown footprint: start
    // and end at the nearest free cell instead.
    auto nearestFree = [&](int idx) {
        if (!blocked[static_cast<size_t>(idx)]) return idx;
        int cx = idx % nx, cz = idx / nx;
        // Searches growing squares up to 5 cells out, which is 2.5 m with 0.5 m cells; -1 means
        // that nothing in reach is free.
        for (int r = 1; r < 6; ++r)
            for (int dz = -r; dz <= r; ++dz)
                for (int dx = -r; dx <= r; ++dx) {
                    int x = cx + dx, z = cz + dz;
                    if (x < 0 || z < 0 || x >= nx || z >= nz) continue;
                    if (!blocked[static_cast<size_t>(z * nx + x)]) return z * nx + x;
                }
        return -1;
    };
    int start = nearestFree(cellOf(a)), goal = nearestFree(cellOf(b));
    if (start < 0 || goal < 0) return {};
    std::vector<float> cost(blocked.size(), 1e30f);
    std::vector<int> from(blocked.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    // Straight-line distance in cells, the same unit as the step costs. For a goal 3 cells across
    // and 4 down it gives 5, while the walk costs about 5.24.
    auto guess = [&](int i) {
        float dx = static_cast<float>(i % nx - goal % nx),
              dz = static_cast<float>(i / nx - goal / nx);
        return std::sqrt(dx * dx + dz * dz);
    };
    cost[static_cast<size_t>(start)] = 0;
    open.push({guess(start), start});
    // The first four directions are straight and the last four diagonal; the tests for k >= 4
    // below rely on that order.
    const int dxs[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dzs[8] = {0, 0, 1, -1, 1, -1, 1, -1};
    while (!open.empty()) {
        auto [f, i] = open.top();
        open.pop();
        if (i == goal) break;
        float here = cost[static_cast<size_t>(i)];
        // A cell is pushed again whenever a cheaper way to it turns up, and the older entry stays
        // in the queue. Such an entry carries a higher cost than the one now recorded and is
        // skipped; the small tolerance absorbs float rounding.
        if (f - guess(i) > here + 1e-3f) continue;
        int x = i % nx, z = i / nx;
        for (int k = 0; k < 8; ++k) {
            int X = x + dxs[k], Z = z + dzs[k];
            if (X < 0 || Z < 0 || X >= nx || Z >= nz) continue;
            int j = Z * nx + X;
            if (blocked[static_cast<size_t>(j)]) continue;
            // No cutting a wall's corner diagonally.
            if (k >= 4 && (blocked[static_cast<size_t>(z * nx + X)] ||
                           blocked[static_cast<size_t>(Z * nx + x)]))
                continue;
            float step = k >= 4 ? 1.4142f : 1.0f;
            if (here + step < cost[static_cast<size_t>(j)]) {
                cost[static_cast<size_t>(j)] = here + step;
                from[static_cast<size_t>(j)] = i;
                open.push({here + step + guess(j), j});
            }
        }
    }
    // A goal that was never reached has no predecessor. When start and goal share a cell that is
    // normal, so it does not count as failure.
    if (goal != start && from[static_cast<size_t>(goal)] < 0) return {};
    std::vector<glm::vec3> cells;
    for (int i = goal; i >= 0; i = from[static_cast<size_t>(i)]) {
        cells.push_back(glm::vec3(lo.x + (i % nx) * cell, a.y, lo.y + (i / nx) * cell));
        if (i == start) break;
    }
    std::reverse(cells.begin(), cells.end());
    // The goal cell may have been moved to a free neighbour, so the exact end point is added after
    // it.
    cells.push_back(b);
    // Keep only the corners: skip ahead while the straight way stays clear.
    std::vector<glm::vec3> out;
    glm::vec3 at = a;
    size_t i = 0;
    while (i < cells.size()) {
        size_t far = i;
        // Tries the farthest of the next 24 cells first. If none is in clear reach, the next cell
        // is taken anyway, so the loop moves on each round.
        for (size_t j = std::min(cells.size() - 1, i + 24); j > i; --j)
            if (motion::ClearPath(at, cells[j], body, self)) {
                far = j;
                break;
            }
        out.push_back(cells[far]);
        at = cells[far];
        i = far + 1;
    }
    return out;
}

}  // namespace nav

float Fighter::Approach(iron::Object* self, const glm::vec3& target, float speed, float stop,
                        float turnSpeed, float dt) {
    glm::vec3 p = self->Position();
    float d = motion::FlatDistance(p, target);
    // Within the stopping distance, or with no step to take, the body only turns to face the
    // target.
    if (d <= stop || speed * dt <= 0) {
        motion::TurnTowards(self, target - p, turnSpeed, dt);
        return d;
    }
    double now = iron::Time().time;
    // Looking for walls every frame would be most of the AI's cost; a few times a second does.
    if (now - clearCheckedAt > 0.3) {
        clearCheckedAt = now;
        clear = motion::ClearPath(p, target, body, self);
    }
    glm::vec3 aim = target;
    if (!clear) {
        // A search that found no way (a shut gate) is not tried again every frame: it costs a
        // whole grid each time.
        bool stale = now - plannedAt > (path.empty() ? 0.75 : 1.5) ||
                     motion::FlatDistance(goal, target) > 1.5f;
        if (stale) {
            path = nav::FindPath(p, target, body, self);
            next = 0;
            goal = target;
            plannedAt = now;
        }
        while (next < path.size() && motion::FlatDistance(p, path[next]) < 0.35f) ++next;
        // With no path, or with its waypoints used up, the aim stays on the target itself.
        if (next < path.size()) aim = path[next];
    } else {
        path.clear();
    }
    glm::vec3 dir(aim.x - p.x, 0, aim.z - p.z);
    float len = glm::length(dir);
    if (len < 1e-4f) return d;
    dir /= len;
    motion::TurnTowards(self, dir, turnSpeed, dt);
    // The cap prevents overshooting: with 2.1 m left, a stop of 2 m and a step of 0.2 m, the body
    // moves only 0.1 m. On a path the cap is the distance to the waypoint.
    float step = std::min(speed * dt, clear ? d - stop : len);
    motion::MoveBody(self, dir * step, body);
    return motion::FlatDistance(self->Position(), target);
}

// The interval counts from the start of the swing, not from its landing. Started at 10.0 with an
// interval of 1.2 and a wind-up of 0.3, the blow is due from 10.3 and the next may start from
// 11.2, provided SwingDue has reported this one.
bool Fighter::StartSwing(double interval, float wind) {
    double now = iron::Time().time;
    if (pending || now < nextBlow) return false;
    swingStart = now;
    nextBlow = now + interval;
    windup = wind;
    pending = true;
    return true;
}

bool Fighter::SwingDue() {
    if (!pending || iron::Time().time - swingStart < windup) return false;
    // Clearing the flag makes each swing report once and lets StartSwing accept another.
    pending = false;
    return true;
}

bool Fighter::LineOfSight(const iron::Object* a, const iron::Object* b) {
    glm::vec3 from = a->Position() + glm::vec3(0, 1.4f, 0),
              to = b->Position() + glm::vec3(0, 1.2f, 0);
    for (iron::Collider* c : iron::Engine::Get().Colliders()) {
        if (!motion::Solid(c, a) || motion::OnCharacter(c)) continue;
        glm::vec3 d = to - from;
        float len = glm::length(d);
        if (len < 1e-4f) return true;
        // A negative result counts as no hit within the length of the ray.
        if (c->Raycast(from, d / len, len) >= 0) return false;
    }
    return true;
}

void Fighter::ShootAt(iron::Object* self, int team, const iron::Object* target, float speed,
                      float damage, float spreadDegrees) {
    glm::vec3 from = motion::ShotOrigin(self);
    glm::vec3 to = target->Position() + glm::vec3(0, 1.1f, 0);
    float flat = motion::FlatDistance(from, to);
    // Flight time is estimated from the flat distance; the floor of 1 keeps a tiny speed from
    // blowing it up. At 20 m and 25 m/s it is 0.8 s, which raises the aim by about 3.1 m. The 9.8
    // must match the gravity given to Arrow::Launch.
    float t = flat / std::max(1.0f, speed);
    // Aim above the mark by the drop over the flight.
    to.y += 0.5f * 9.8f * t * t;
    glm::vec3 dir = glm::normalize(to - from);
    float s = glm::radians(spreadDegrees);
    dir = glm::angleAxis(iron::Random::Range(-s, s), glm::vec3(0, 1, 0)) * dir;
    // The sideways scatter is a true rotation, while the vertical one adds radians to the slope,
    // which is close to an angle when small.
    dir.y += iron::Random::Range(-s, s);
    Arrow::Launch(from, dir, speed, 9.8f, damage, team, self);
    iron::AudioSource::PlayClipAtPoint("arrow", from, 0.6f);
}

void Fighter::Animate(iron::Object* self, float speedFraction, float swingLength, const Health* h) {
    if (!limbs.Bind(self)) return;
    glm::vec3 p = self->Position();
    // The stride grows with the ground really covered, so a blocked body does not walk on the
    // spot. The flag keeps the first frame from counting the distance from the origin.
    if (lastPosSet) stride += motion::FlatDistance(p, lastPos) * 2.2f;
    lastPos = p;
    lastPosSet = true;
    rig::Pose pose;
    pose.stride = stride;
    pose.speed = speedFraction;
    double since = iron::Time().time - swingStart;
    if (swingLength > 0 && since >= 0 && since < swingLength)
        pose.swing = static_cast<float>(since / swingLength);
    // The flinch falls from 1 to 0 over 0.35 s: 0.07 s after a hit it is 0.8. A negative hit time
    // means no flinch.
    if (h && h->lastHitTime >= 0)
        pose.flinch =
            std::max(0.0f, static_cast<float>(1.0 - (iron::Time().time - h->lastHitTime) / 0.35));
    limbs.Apply(pose);
}
