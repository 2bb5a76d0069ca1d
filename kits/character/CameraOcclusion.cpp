#include "kits/character/CameraOcclusion.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "kits/base/Health.h"
#include "kits/render/MeshRenderer.h"

namespace occlusion {
namespace {

// The thing a renderer belongs to for fading: a whole character (or horse) when it is part of
// one, else the renderer's own object.
iron::Object* Owner(iron::Object* o) {
    if (auto* h = o->GetComponentInParent<Health>()) return h->GetObject();
    return o;
}

bool Within(const iron::Object* o, const iron::Object* root) {
    for (; o; o = o->Parent())
        if (o == root) return true;
    return false;
}

// The distance from P to the segment A-B, and where along it (0..1) the nearest point lies.
float SegmentDistance(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, float& t) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    t = len2 > 1e-8f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(a + ab * t - p);
}

}  // namespace

glm::vec3 Clear(const glm::vec3& eye, const glm::vec3& pivot, const iron::Object* target) {
    glm::vec3 at = eye;
    // Never inside a body: a character's or horse's collider round the camera pushes it in
    // along the view, in front of that body.
    glm::vec3 back = eye - pivot;
    float dist = glm::length(back);
    if (dist > 1e-3f) {
        glm::vec3 dir = back / dist;
        for (iron::Collider* c : iron::Engine::Get().Colliders()) {
            if (c->isTrigger || !c->IsActiveAndEnabled()) continue;
            if (!c->GetObject()->GetComponentInParent<Health>()) continue;
            if (target && Within(c->GetObject(), target)) continue;
            // Whether the camera stands in it: a ray from the pivot out to the camera enters it
            // before reaching the camera and does not leave it again before the camera.
            float enter = c->Raycast(pivot, dir, dist + 0.05f);
            if (enter < 0) continue;
            glm::vec3 beyond = pivot + dir * (dist + 3.0f);
            float exit = c->Raycast(beyond, -dir, 3.0f + dist);
            float exitFromPivot = exit >= 0 ? dist + 3.0f - exit : -1;
            if (exitFromPivot > dist - 0.05f) {
                float d = std::max(0.4f, enter - 0.25f);
                if (d < glm::length(at - pivot)) at = pivot + dir * d;
            }
        }
    }
    // Faded while in the way: whatever is drawn across the line from the camera to the player.
    const glm::vec3 look = pivot;
    for (MeshRenderer* m : MeshRenderer::All()) {
        if (m->mesh == "terrain" || m->mesh == "plane") continue;
        iron::Object* o = m->GetObject();
        if (target && Within(o, target)) continue;
        glm::mat4 w = o->WorldMatrix();
        glm::vec3 centre(w[3]);
        float radius =
            0.5f * glm::length(glm::vec3(glm::length(glm::vec3(w[0])), glm::length(glm::vec3(w[1])),
                                         glm::length(glm::vec3(w[2]))));
        // Walls, houses and the ground are the camera's to pull in for: only things of a body's
        // or a tree's size are faded.
        if (radius > 4.0f) continue;
        float t;
        float d = SegmentDistance(centre, at, look, t);
        if (d > radius * 0.8f || t > 0.92f) continue;
        iron::Object* owner = Owner(o);
        auto* fade = owner->GetComponent<OcclusionFade>();
        if (!fade) fade = owner->AddComponent<OcclusionFade>();
        fade->Mark();
    }
    return at;
}

}  // namespace occlusion

void OcclusionFade::Apply(float a) {
    if (!kept_) {
        kept_ = true;
        for (MeshRenderer* m : GetObject()->GetComponentsInChildren<MeshRenderer>(true))
            alphas_.push_back({m->GetObject(), m->color.a});
    }
    for (auto& [o, base] : alphas_) {
        if (!o) continue;
        if (auto* m = o->GetComponent<MeshRenderer>()) m->color.a = base * a;
    }
}

void OcclusionFade::LateUpdate() {
    // Marked by the camera this frame or the last (the camera may place itself before or after
    // this runs).
    long long frame = iron::Time().frameCount;
    if (marked_) {
        markedFrame_ = frame;
        marked_ = false;
    }
    faded = frame - markedFrame_ <= 1;
    float want = faded ? occlusion::kFadedAlpha : 1.0f;
    float dt = iron::Time().unscaledDeltaTime;
    float step = dt > 0 ? std::min(1.0f, dt * 8.0f) : 1.0f;
    float next = alpha + (want - alpha) * step;
    if (std::abs(next - want) < 0.01f) next = want;
    if (next != alpha || faded) {
        alpha = next;
        Apply(alpha);
    }
}
