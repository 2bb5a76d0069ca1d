// The renderer's back end: it submits what the GL-free front ends built (ViewLists.h for the
// scene, UiGeometry.h for the interface). Index of this file:
//   Shaders                the lit mesh, shadow-depth and interface programs (GLSL ES 3.0),
//                          compile and link
//   Meshes and textures    GPU buffers of meshes, instancing, texture upload, mesh program
//                          variants, pictures painted off the main thread
//   Renderer               construction, forgetting terrain and textures, MeshFor, TextureFor,
//                          painting and prewarming textures
//   Render                 one frame as a list of passes: the view lists, the shadow map
//                          (ShadowStep, ShadowPass), the scene's uniforms, opaque and blended
//                          meshes (MeshPass), the interface
//   Interface              UiPass: builds the geometry, SubmitUi draws its batches
//   Read-back              ReadPixels, Screenshot

#include "backend/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <mutex>
#include <tuple>

#include "backend/Background.h"
#include "backend/Meshes.h"
#include "engine/Log.h"

namespace iron::backend {
namespace {

// ---------------------------------------------------------------------------------------------
// Shaders

const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec3 iN0;
layout(location = 8) in vec3 iN1;
layout(location = 9) in vec3 iN2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec2 iTiling;
uniform mat4 uViewProj;
// The light's projection is orthographic, so its w is 1 and the map's coordinates (the
// projection's -1..1 scaled to 0..1, folded into this matrix) vary linearly across a triangle:
// worked out here, once a vertex, rather than divided out for every pixel.
uniform mat4 uShadowFromWorld;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vShadow;
void main() {
    vec4 world = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iN0, iN1, iN2) * aNormal;
    vUv = aUv * iTiling;
    vColor = iColor;
    vShadow = (uShadowFromWorld * world).xyz;
    gl_Position = uViewProj * world;
}
)";

// Lighting without extras, with the highlight, with shadows, with soft shadows; each without
// and with a texture (MeshVariantFor).
constexpr int kMeshVariants = 8;

// Compiled once per variant (MeshFsFor), with SPECULAR, SHADOWS, SOFT_SHADOWS and TEXTURED
// defined.
const char* kMeshFsBody = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vShadow;
uniform sampler2D uTexture;
uniform sampler2DShadow uShadowMap;
uniform int uUnlit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform int uFogOn;
uniform vec3 uFogColor;
uniform vec2 uFogLine;  // keep = distance * x + y: 1 where fog starts, 0 where it is complete
uniform int uShadows;
uniform float uShadowTexel;
out vec4 oColor;

#if SHADOWS
float Lit() {
    vec3 p = vShadow;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
#if SOFT_SHADOWS
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(uShadowMap, p + vec3(float(x), float(y), 0.0) * uShadowTexel);
    return sum / 9.0;
#else
    return texture(uShadowMap, p);
#endif
}
#endif

void main() {
#if TEXTURED
    vec4 base = texture(uTexture, vUv) * vColor;
#else
    vec4 base = vColor;
#endif
    vec3 color = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        float ndl = max(dot(n, uToLight), 0.0);
#if SHADOWS
        float light = (uShadows != 0 && ndl > 0.0) ? Lit() : 1.0;
#else
        const float light = 1.0;
#endif
        // A little more ambient from the sky than from the ground keeps unlit sides readable.
        vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
        color = base.rgb * (ambient + uLightColor * ndl * light);
#if SPECULAR
        if (ndl > 0.0) {
            vec3 v = normalize(uCameraPos - vWorld);
            vec3 h = normalize(uToLight + v);
            color += uLightColor * (0.25 * pow(max(dot(n, h), 0.0), 32.0) * light);
        }
#endif
    }
    if (uFogOn != 0) {
        float d = length(vWorld - uCameraPos);
        float keep = clamp(d * uFogLine.x + uFogLine.y, 0.0, 1.0);
        color = mix(uFogColor, color, keep);
    }
    oColor = vec4(color, base.a);
}
)";

const char* kDepthVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

const char* kUiVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aFill;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec2 vLocal;
out vec4 vFill;
void main() {
    vUv = aUv;
    vColor = aColor;
    vLocal = aLocal;
    vFill = aFill;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One small program per kind of widget (UiProgram), each paying only for what it draws: a
// software rasteriser runs every branch of a shader for every pixel, so one program for all
// paid three samplers and the radial fill's arc tangents on each. A pixel left fully
// transparent blends to what was there, so none is discarded.
const char* kUiPlainFs = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

const char* kUiSpriteFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 oColor;
void main() { oColor = texture(uImage, vUv) * vColor; }
)";

const char* kUiGlyphFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 oColor;
void main() { oColor = vec4(vColor.rgb, vColor.a * texture(uImage, vUv).r); }
)";

const char* kUiRadialFs = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec2 vLocal;
in vec4 vFill;
uniform sampler2D uImage;
out vec4 oColor;
const float TAU = 6.28318530718;

// How much of this pixel the fill keeps: 1 inside, 0 outside, soft over one pixel.
float FillCover() {
    float amount = clamp(vFill.y, 0.0, 1.0);
    int origin = int(vFill.z + 0.5);
    if (amount <= 0.0) return 0.0;
    if (amount >= 1.0) return 1.0;
    vec2 d = vec2(vLocal.x - 0.5, 0.5 - vLocal.y);
    vec2 o = origin == 0 ? vec2(0.0, -1.0) : origin == 1 ? vec2(1.0, 0.0)
           : origin == 2 ? vec2(0.0, 1.0) : vec2(-1.0, 0.0);
    float ccw = atan(d.y, d.x) - atan(o.y, o.x);
    float a = vFill.w > 0.5 ? -ccw : ccw;
    float t = mod(a + 2.0 * TAU, TAU) / TAU;
    float w = max(fwidth(t), 1e-5);
    // The seam jumps from 1 to 0; do not let it smear.
    if (w > 0.25) return t < amount ? 1.0 : 0.0;
    return clamp((amount - t) / w + 0.5, 0.0, 1.0);
}

void main() {
    vec4 c = texture(uImage, vUv) * vColor;
    c.a *= FillCover();
    oColor = c;
}
)";

// Each UiProgram's fragment shader and the name its log lines use, in the enumeration's order.
struct UiProgramSource {
    const char* fs;
    const char* what;
};
const UiProgramSource kUiProgramSources[kUiPrograms] = {
    {kUiPlainFs, "interface (plain)"},
    {kUiSpriteFs, "interface (image)"},
    {kUiGlyphFs, "interface (text)"},
    {kUiRadialFs, "interface (radial fill)"},
};

GLuint Compile(GLenum type, const char* src, const char* what) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Write(std::string("renderer: the ") + what + " shader does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(const char* vs, const char* fs, const char* what, ProgramCache& cache) {
    if (GLuint kept = cache.Load(vs, fs)) return kept;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what), f = Compile(GL_FRAGMENT_SHADER, fs, what);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
#if !defined(__EMSCRIPTEN__)
    if (cache.Enabled()) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Write(std::string("renderer: the ") + what + " program does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    cache.Store(vs, fs, p);
    return p;
}

struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float tiling[2];
};
static_assert(sizeof(Instance) == 31 * sizeof(float));

}  // namespace

// ---------------------------------------------------------------------------------------------

// The bounds (MeshShape) are in model units, for the view lists.
struct Renderer::MeshGpu : MeshShape {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint32_t revision = 0;
};

struct Renderer::Gpu {
    GLuint depthProgram = 0;
    // A program per kind of widget (UiProgram), linked when first drawn, text's at once.
    std::array<GLuint, kUiPrograms> uiPrograms{};
    std::array<GLint, kUiPrograms> uiScreen{};
    std::array<glm::ivec2, kUiPrograms> uiScreenSet{};
    std::array<bool, kUiPrograms> uiFailed{};
    std::array<MeshGpu, kPrimitiveCount> primitives;
    // Round primitives at Detail::Coarse (the others stay empty).
    std::array<MeshGpu, kPrimitiveCount> coarse;
    std::unordered_map<uint32_t, MeshGpu> terrains;
    std::unordered_map<std::string, GLuint> textures;
    GLuint white = 0;
    GLuint instanceBuffer = 0;
    size_t instanceCapacity = 0;
    GLuint shadowMap = 0, shadowFbo = 0;
    int shadowSize = 0;
    GLuint spriteAtlas = 0, glyphAtlas = 0;
    // The scene drawn at a share of the window (Renderer::SetRenderScale), then scaled up.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    glm::ivec2 sceneSize{0};
    bool sceneOk = false;
    GLuint sceneQuadVao = 0, sceneQuadVbo = 0;
    GLuint uiVao = 0, uiVbo = 0;
    size_t uiCapacity = 0;
    std::vector<Instance> instances;
    UiGeometry ui;
    // A mesh program for each variant of the lighting and texturing (MeshVariantFor), with its
    // uniforms.
    struct MeshUniforms {
        GLint viewProj, shadowFromWorld, texture, shadowMap, unlit, toLight, lightColor, ambient,
            cameraPos, fogOn, fogColor, fogLine, shadows, shadowTexel;
    };
    std::array<GLuint, kMeshVariants> meshPrograms{};
    // This frame's camera, light and fog, set on each program when it is first used in it.
    struct SceneConstants {
        glm::mat4 viewProj{1.0f}, shadowFromWorld{1.0f};
        glm::vec3 toLight{0}, lightColor{0}, ambient{0}, cameraPos{0}, fogColor{0};
        glm::vec2 fogLine{0};
        bool fogOn = false, shadows = false;
        float shadowTexel = 0;
    } scene;
    std::array<bool, kMeshVariants> sceneSet{};
    std::array<MeshUniforms, kMeshVariants> meshUniforms{};
    std::array<bool, kMeshVariants> meshFailed{};
    GLint depthViewProj = -1;
    bool depthFailed = false;
};

namespace {

void UploadMesh(const MeshData& data, GLuint& vao, GLuint& vbo, GLuint& ibo, GLsizei& count) {
    if (!vao) glGenVertexArrays(1, &vao);
    if (!vbo) glGenBuffers(1, &vbo);
    if (!ibo) glGenBuffers(1, &ibo);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    for (GLuint a = 3; a <= 11; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    count = GLsizei(data.indices.size());
}

void SetBounds(const MeshData& data, glm::vec3& centre, float& radius) {
    centre = (data.boundsMin + data.boundsMax) * 0.5f;
    radius = glm::length(data.boundsMax - data.boundsMin) * 0.5f;
}

// Points the per-instance attributes of the bound VAO at instance `first` of the buffer.
void PointInstances(size_t first) {
    const size_t base = first * sizeof(Instance);
    auto at = [&](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, model) + c * 4 * sizeof(float)));
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, color)));
    glVertexAttribPointer(11, 2, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          at(offsetof(Instance, tiling)));
}

GLuint MakeTexture(const Image& img, bool mipmaps, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (mipmaps) {
        // Built here rather than by glGenerateMipmap: on a software rasteriser that call
        // compiles code on first use and costs more than a whole frame.
        Image level = img;
        for (int i = 1; level.width > 1 || level.height > 1; ++i) {
            level = HalveImage(level);
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, level.rgba.data());
        }
    }
    return t;
}

// What the mesh shader computes is fixed when it is compiled, per quality level's lighting:
// Mesa's software rasteriser runs the code inside a branch for every pixel and only masks its
// result, so a feature switched off by a uniform still cost its work (at the lowest quality the
// soft shadows' nine samples and the highlight: about a tenth of a busy level's frame). So is
// whether it samples a texture: a plain colour's draws sampled a white one for every pixel.
int MeshVariantFor(const QualitySettings& q, bool textured) {
    return (q.softShadows ? 3 : q.shadows ? 2 : q.specular ? 1 : 0) + (textured ? 4 : 0);
}

// Rects are in pixels from the top left; the scissor counts rows from the bottom.
void SetScissor(const std::optional<PixelRect>& clip, int height) {
    if (!clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    int x0 = int(std::floor(clip->x)), y0 = int(std::floor(clip->y));
    int x1 = int(std::ceil(clip->x + clip->w)), y1 = int(std::ceil(clip->y + clip->h));
    glScissor(x0, height - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

std::string MeshFsFor(int variant) {
    const int lighting = variant % 4;
    auto define = [](const char* name, bool on) {
        return std::string("#define ") + name + (on ? " 1\n" : " 0\n");
    };
    return "#version 300 es\n" + define("SPECULAR", lighting >= 1) +
           define("SHADOWS", lighting >= 2) + define("SOFT_SHADOWS", lighting >= 3) +
           define("TEXTURED", variant >= 4) + kMeshFsBody;
}

}  // namespace

constexpr size_t kUploadsPerFrame = 12;

// Pictures painted off the main thread. The worker holds this by a shared pointer, so a renderer
// that goes away first leaves it nothing dangling.
struct Renderer::Painter {
    using PaintFn = std::optional<Image> (*)(const std::string&);
    explicit Painter(PaintFn fn) : paint(fn) {}
    const PaintFn paint;
    std::mutex m;
    std::condition_variable painted;
    std::deque<std::string> todo;
    std::string painting;                                            // what the worker is on now
    std::vector<std::pair<std::string, std::optional<Image>>> done;  // nothing: a bad name
    bool running = false;

    static void Run(const std::shared_ptr<Painter>& self) {
        Painter& p = *self;
        std::unique_lock lock(p.m);
        while (!p.todo.empty()) {
            p.painting = std::move(p.todo.front());
            p.todo.pop_front();
            lock.unlock();
            std::optional<Image> img = p.paint(p.painting);
            lock.lock();
            p.done.emplace_back(std::move(p.painting), std::move(img));
            p.painting.clear();
            p.painted.notify_all();
        }
        p.running = false;
    }

    // Queues names and starts the worker if it is idle.
    void Queue(const std::shared_ptr<Painter>& self, std::vector<std::string> names) {
        if (names.empty()) return;
        bool start = false;
        {
            std::lock_guard lock(m);
            for (std::string& n : names) todo.push_back(std::move(n));
            start = !running;
            running = true;
        }
        if (start) RunInBackground([self] { Run(self); });
    }

    // A picture wanted now: one still queued leaves the queue (the caller paints it, rather than
    // wait for those before it), one being painted is waited for (it is nearly done), one painted
    // is taken. Nothing when the caller must paint it, or when its name is bad.
    std::optional<Image> Claim(const std::string& name) {
        std::unique_lock lock(m);
        auto queued = std::find(todo.begin(), todo.end(), name);
        if (queued != todo.end()) {
            todo.erase(queued);
            return std::nullopt;
        }
        painted.wait(lock, [&] { return painting != name; });
        auto ready =
            std::find_if(done.begin(), done.end(), [&](const auto& d) { return d.first == name; });
        if (ready == done.end()) return std::nullopt;
        if (!ready->second) {
            done.erase(ready);
            return std::nullopt;
        }
        Image img = std::move(*ready->second);
        done.erase(ready);
        return img;
    }

    // Up to limit painted pictures.
    std::vector<std::pair<std::string, std::optional<Image>>> TakeDone(size_t limit) {
        std::lock_guard lock(m);
        size_t n = std::min(limit, done.size());
        std::vector<std::pair<std::string, std::optional<Image>>> out(
            std::make_move_iterator(done.begin()),
            std::make_move_iterator(done.begin() + std::ptrdiff_t(n)));
        done.erase(done.begin(), done.begin() + std::ptrdiff_t(n));
        return out;
    }
};

namespace {

std::optional<Image> PaintTexture(const std::string& name) {
    return TextureLibrary::Generate(name);
}

std::optional<Image> PaintSprite(const std::string& name) {
    Image img = SpriteLibrary::Paint(name);
    if (img.Empty()) return std::nullopt;
    return img;
}

}  // namespace

Renderer::Renderer() : Renderer(SpriteLibrary()) {}

Renderer::Renderer(SpriteLibrary sprites, const std::string& programCache)
    : gpu_(std::make_unique<Gpu>()),
      sprites_(std::move(sprites)),
      painter_(std::make_shared<Painter>(PaintTexture)),
      spritePainter_(std::make_shared<Painter>(PaintSprite)) {
    Gpu& g = *gpu_;
    // Only the interface's program is linked here: the first screen is all interface. The mesh
    // program follows (LinkMeshProgram) and the shadow program on the first frame that casts
    // shadows: the lower quality levels, where most players stay, never need it.
    if (!programCache.empty())
        programs_ = ProgramCache(programCache, ProgramCache::CurrentDriver());
    ok_ = LinkUiProgram(UiProgram::Glyph);
    if (!ok_) return;

    UploadPrimitives();
    glGenBuffers(1, &g.instanceBuffer);
    MakeAtlases();
    MakeUiVertexArray();
}

void Renderer::UploadPrimitives() {
    Gpu& g = *gpu_;
    for (int i = 0; i < kPrimitiveCount; ++i) {
        if (Primitive(i) == Primitive::Terrain) continue;
        MeshData data = BuildPrimitive(Primitive(i));
        MeshGpu& m = g.primitives[size_t(i)];
        UploadMesh(data, m.vao, m.vbo, m.ibo, m.indexCount);
        SetBounds(data, m.centre, m.radius);
        if (!HasCoarseDetail(Primitive(i))) continue;
        MeshData coarse = BuildPrimitive(Primitive(i), Detail::Coarse);
        MeshGpu& c = g.coarse[size_t(i)];
        UploadMesh(coarse, c.vao, c.vbo, c.ibo, c.indexCount);
        // The full mesh's bounds, so culling and the shadow map's comparisons do not change
        // with the detail.
        c.centre = m.centre;
        c.radius = m.radius;
    }
}

void Renderer::MakeAtlases() {
    Gpu& g = *gpu_;
    Image white(1, 1);
    std::fill(white.rgba.begin(), white.rgba.end(), uint8_t(255));
    g.white = MakeTexture(white, false, true);
    // Uploaded, the atlas lives in the driver; a second copy here would only cost memory.
    if (!sprites_.Atlas().Empty())
        for (const std::string& name : SpriteLibrary::Names())
            spriteInk_[name] = InkOf(sprites_.Extract(name));
    Image atlas = sprites_.TakeAtlas();
    if (!atlas.Empty()) {
        g.spriteAtlas = MakeTexture(atlas, false, false);
    } else {
        // Sprites placed but not painted: an atlas of transparent white (as the canvas starts),
        // each sprite painted into it when first drawn, or by PrepareSprites' worker.
        glGenTextures(1, &g.spriteAtlas);
        glBindTexture(GL_TEXTURE_2D, g.spriteAtlas);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprites_.AtlasWidth(), sprites_.AtlasHeight(), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.spriteAtlas,
                               0);
        glViewport(0, 0, sprites_.AtlasWidth(), sprites_.AtlasHeight());
        glClearColor(1, 1, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        for (const std::string& name : SpriteLibrary::Names()) spritesMissing_.insert(name);
        // Every plain rect draws from it.
        EnsureSprite("white");
    }

    glGenTextures(1, &g.glyphAtlas);
    glBindTexture(GL_TEXTURE_2D, g.glyphAtlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, glyphs_.Size(), glyphs_.Size(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, nullptr);
    ClearGlyphTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glyphs_.TakeCleared();
}

void Renderer::MakeUiVertexArray() {
    Gpu& g = *gpu_;
    // The interface's, and the one that scales the scene up with the same layout.
    for (auto [vao, vbo] : {std::pair{&g.uiVao, &g.uiVbo}, {&g.sceneQuadVao, &g.sceneQuadVbo}}) {
        glGenVertexArrays(1, vao);
        glGenBuffers(1, vbo);
        glBindVertexArray(*vao);
        glBindBuffer(GL_ARRAY_BUFFER, *vbo);
        const GLsizei stride = sizeof(UiVertex);
        auto at = [](size_t o) { return reinterpret_cast<void*>(o); };
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, r)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, lx)));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, fill)));
    }
    glBindVertexArray(0);
}

Renderer::~Renderer() {
    if (!gpu_) return;
    Gpu& g = *gpu_;
    auto freeMesh = [](MeshGpu& m) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    };
    for (MeshGpu& m : g.primitives) freeMesh(m);
    for (MeshGpu& m : g.coarse) freeMesh(m);
    for (auto& [id, m] : g.terrains) freeMesh(m);
    for (auto& [name, t] : g.textures) glDeleteTextures(1, &t);
    GLuint textures[] = {g.white, g.spriteAtlas, g.glyphAtlas, g.shadowMap};
    for (GLuint t : textures)
        if (t) glDeleteTextures(1, &t);
    if (g.shadowFbo) glDeleteFramebuffers(1, &g.shadowFbo);
    if (g.instanceBuffer) glDeleteBuffers(1, &g.instanceBuffer);
    for (GLuint b : {g.uiVbo, g.sceneQuadVbo})
        if (b) glDeleteBuffers(1, &b);
    for (GLuint a : {g.uiVao, g.sceneQuadVao})
        if (a) glDeleteVertexArrays(1, &a);
    if (g.sceneFbo) glDeleteFramebuffers(1, &g.sceneFbo);
    if (g.sceneColor) glDeleteTextures(1, &g.sceneColor);
    if (g.sceneDepth) glDeleteRenderbuffers(1, &g.sceneDepth);
    if (g.depthProgram) glDeleteProgram(g.depthProgram);
    for (GLuint p : g.uiPrograms)
        if (p) glDeleteProgram(p);
    for (GLuint p : g.meshPrograms)
        if (p) glDeleteProgram(p);
}

void Renderer::ClearGlyphTexture() {
    // In bands, so clearing never needs a picture of the whole atlas.
    const int size = glyphs_.Size(), band = 64;
    std::vector<uint8_t> zeros(size_t(size) * size_t(band), 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int y = 0; y < size; y += band)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, size, std::min(band, size - y), GL_RED,
                        GL_UNSIGNED_BYTE, zeros.data());
}

void Renderer::ForgetTerrain(uint32_t id) {
    auto it = gpu_->terrains.find(id);
    if (it == gpu_->terrains.end()) return;
    MeshGpu& m = it->second;
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ibo) glDeleteBuffers(1, &m.ibo);
    gpu_->terrains.erase(it);
}

void Renderer::ForgetTextures() {
    for (auto& [name, t] : gpu_->textures) glDeleteTextures(1, &t);
    gpu_->textures.clear();
}

Renderer::MeshGpu* Renderer::MeshFor(const MeshDraw& draw) {
    if (draw.primitive != Primitive::Terrain) return &gpu_->primitives[size_t(draw.primitive)];
    if (!draw.terrain) return nullptr;
    const HeightField& f = *draw.terrain;
    auto it = gpu_->terrains.find(f.id);
    if (it != gpu_->terrains.end() && it->second.revision == f.revision)
        return it->second.indexCount ? &it->second : nullptr;
    MeshGpu& m = gpu_->terrains[f.id];
    MeshData data = BuildTerrain(f);
    if (data.indices.empty())
        Log::Write("renderer: terrain " + std::to_string(f.id) + " has no usable heights (" +
                   std::to_string(f.rows) + " x " + std::to_string(f.cols) + ", " +
                   std::to_string(f.heights.size()) + " values)");
    UploadMesh(data, m.vao, m.vbo, m.ibo, m.indexCount);
    SetBounds(data, m.centre, m.radius);
    m.revision = f.revision;
    return m.indexCount ? &m : nullptr;
}

unsigned Renderer::TextureFor(const std::string& name) {
    if (name.empty()) return gpu_->white;
    auto it = gpu_->textures.find(name);
    if (it != gpu_->textures.end()) return it->second;
    // Asked for before the worker got to it: painted here rather than wait for the queue.
    std::optional<Image> painted;
    if (preparing_.count(name)) painted = painter_->Claim(name);
    UploadTexture(name, std::move(painted));
    return gpu_->textures.at(name);
}

void Renderer::EnsureSprite(const std::string& name) {
    if (!spritesMissing_.count(name)) return;
    std::optional<Image> painted = spritePainter_->Claim(name);
    UploadSprite(name, painted ? std::move(*painted) : SpriteLibrary::Paint(name));
}

void Renderer::UploadSprite(const std::string& name, const Image& img) {
    if (!spritesMissing_.erase(name)) return;
    const SpriteInfo* s = sprites_.Find(name);
    if (!s || img.width != s->width || img.height != s->height) return;
    spriteInk_[name] = InkOf(img);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gpu_->spriteAtlas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, s->x, s->y, s->width, s->height, GL_RGBA, GL_UNSIGNED_BYTE,
                    img.rgba.data());
}

void Renderer::PrepareSprites() {
    if (spritesMissing_.empty() || spritesQueued_) return;
    spritesQueued_ = true;
    spritePainter_->Queue(spritePainter_, {spritesMissing_.begin(), spritesMissing_.end()});
}

void Renderer::UploadTexture(const std::string& name, std::optional<Image> painted) {
    preparing_.erase(name);
    if (gpu_->textures.count(name)) return;
    // A bad name (painted is empty) goes through Get, which logs it once and gives the missing
    // texture.
    const Image& img = painted ? textures_.Adopt(name, std::move(*painted)) : textures_.Get(name);
    gpu_->textures.emplace(name, MakeTexture(img, true, true));
}

void Renderer::UploadPainted(size_t limit) {
    if (!preparing_.empty())
        for (auto& [name, img] : painter_->TakeDone(limit)) UploadTexture(name, std::move(img));
    // Sprites are small: every one painted so far goes up.
    if (spritesQueued_ && !spritesMissing_.empty())
        for (auto& [name, img] : spritePainter_->TakeDone(SIZE_MAX))
            if (img) UploadSprite(name, *img);
}

void Renderer::PrepareTextures(const std::vector<std::string>& names) {
    std::vector<std::string> fresh;
    for (const std::string& n : names) {
        if (n.empty() || gpu_->textures.count(n) || !preparing_.insert(n).second) continue;
        fresh.push_back(n);
    }
    painter_->Queue(painter_, std::move(fresh));
}

bool Renderer::Prewarm(int quality, int step) {
    // One kind of draw a step, each compiled in a frame of its own: the shadow program, the
    // shadow pass alone, then in view plain lit draws (with this quality's shadow map),
    // textured, unlit, mirrored, blended.
    constexpr int kSteps = 7;
    if (!ok_ || step < 0 || step >= kSteps) return false;
    bool shadows = SettingsFor(quality).shadows;
    if (step == 0) {
        LinkMeshProgram(quality);
        if (shadows) LinkShadowProgram();
        return true;
    }
    if (step == 1 && !shadows) return true;
    RenderFrame f;
    f.quality = quality;
    f.camera.position = {0, 0, -6};
    f.fog.enabled = true;
    f.fog.color = {0.5f, 0.5f, 0.5f};
    f.fog.start = 10;
    f.fog.end = 100;
    // A texture already uploaded, or one that costs next to nothing to make.
    std::string texture = gpu_->textures.empty() ? "grey" : gpu_->textures.begin()->first;
    int kind = step - 2;
    for (int i = 0; i < kPrimitiveCount; ++i) {
        if (Primitive(i) == Primitive::Terrain) continue;
        MeshDraw d;
        d.primitive = Primitive(i);
        // Behind the camera, the first drawing step only reaches the shadow map.
        float z = step == 1 ? -8.0f : 0.0f;
        d.model = glm::translate(glm::mat4(1), glm::vec3(float(i) - 3.0f, 0, z)) *
                  glm::scale(glm::mat4(1), glm::vec3(kind == 3 ? -0.4f : 0.4f, 0.4f, 0.4f));
        d.material.texture = kind == 1 || kind == 3 ? texture : "";
        d.material.unlit = kind == 2;
        if (kind == 4) d.material.color.a = 0.5f;
        f.meshes.push_back(d);
    }
    RenderStats kept = stats_;
    int w = width_, h = height_;
    // At the window's scale, so the scaled scene's framebuffer is not made for a 16-pixel one.
    const float scale = std::exchange(renderScale_, 1.0f);
    warming_ = true;
    Render(f, 16, 16);
    warming_ = false;
    renderScale_ = scale;
    stats_ = kept;
    width_ = w;
    height_ = h;
    return step + 1 < kSteps;
}

// The meshes and textures of this renderer, as the view lists ask for them.
class Renderer::Resources : public ViewResources {
  public:
    explicit Resources(Renderer& r) : r_(r) {}
    const MeshShape* Mesh(const MeshDraw& draw) override { return r_.MeshFor(draw); }
    const MeshShape* Coarse(Primitive primitive) override {
        return &r_.gpu_->coarse[size_t(primitive)];
    }
    unsigned Texture(const std::string& name) override { return r_.TextureFor(name); }

  private:
    Renderer& r_;
};

void Renderer::Render(const RenderFrame& frame, int width, int height) {
    BeginFrame(frame, width, height);
    if (!ok_) return;
    // Uploading costs little now that levels are built on the CPU; a few a frame keep any one
    // frame short while a scene's textures arrive.
    if (!warming_) UploadPainted(kUploadsPerFrame);
    // A frame of interface alone (the first screens) needs nothing of the mesh pass.
    if (!frame.meshes.empty() &&
        LinkMeshVariant(MeshVariantFor(SettingsFor(frame.quality), false))) {
        const bool scaled = BeginScene(frame);
        Resources resources(*this);
        ViewLists lists = BuildViewLists(frame, scene_.x, scene_.y, resources, {levelOfDetail_});
        stats_.meshDraws = lists.meshDraws;
        stats_.culled = lists.culled;
        stats_.coarseDraws = lists.coarseDraws;
        ShadowStep(lists.shadow);
        SceneUniforms(frame, lists);
        OpaquePass(lists);
        TransparentPass(lists);
        if (scaled) ScaleSceneUp();
    }
    UiPass(frame, width_, height_);
}

bool Renderer::BeginScene(const RenderFrame& frame) {
    Gpu& g = *gpu_;
    scene_ = {width_, height_};
    sceneTarget_ = 0;
    stats_.sceneWidth = width_;
    stats_.sceneHeight = height_;
    if (renderScale_ >= 1.0f) return false;
    const glm::ivec2 size(std::max(1, int(std::lround(float(width_) * renderScale_))),
                          std::max(1, int(std::lround(float(height_) * renderScale_))));
    if (size != g.sceneSize) {
        if (!g.sceneFbo) {
            glGenFramebuffers(1, &g.sceneFbo);
            glGenTextures(1, &g.sceneColor);
            glGenRenderbuffers(1, &g.sceneDepth);
        }
        glBindTexture(GL_TEXTURE_2D, g.sceneColor);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        // Scaled up with a filter: the scene's pixels blend into each other rather than show
        // as blocks.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, g.sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glBindFramebuffer(GL_FRAMEBUFFER, g.sceneFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.sceneColor,
                               0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  g.sceneDepth);
        g.sceneSize = size;
        g.sceneOk = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!g.sceneOk) Log::Write("renderer: no framebuffer for a scaled scene; drawing it whole");
    }
    if (!g.sceneOk) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    scene_ = size;
    sceneTarget_ = g.sceneFbo;
    stats_.sceneWidth = size.x;
    stats_.sceneHeight = size.y;
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_);
    glViewport(0, 0, size.x, size.y);
    glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return true;
}

void Renderer::ScaleSceneUp() {
    Gpu& g = *gpu_;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    if (!UseUiProgram(UiProgram::Sprite, width_, height_)) return;
    // The whole window, the texture's bottom row at the bottom (a framebuffer's rows run up).
    const float w = float(width_), h = float(height_);
    auto v = [](float x, float y, float u, float t) {
        return UiVertex{x, y, u, t, 1, 1, 1, 1, 0, 0, {0, 1, 0, 0}};
    };
    const UiVertex quad[6] = {v(0, 0, 0, 1), v(w, 0, 1, 1), v(w, h, 1, 0),
                              v(0, 0, 0, 1), v(w, h, 1, 0), v(0, h, 0, 0)};
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.sceneColor);
    glBindVertexArray(g.sceneQuadVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.sceneQuadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
    glBindVertexArray(0);
}

void Renderer::BeginFrame(const RenderFrame& frame, int width, int height) {
    stats_ = {};
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(frame.clearColor.r, frame.clearColor.g, frame.clearColor.b, 1.0f);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::ShadowStep(ShadowView& shadow) {
    if (shadow.on && !LinkShadowProgram()) shadow = ShadowView{};
    if (!shadow.on) return;
    stats_.shadowCasters = int(shadow.casters.size());
    // Half a texel: a move smaller than that changes at most single texels along an edge.
    if (warming_ || !cacheShadows_ || gpu_->shadowSize != shadow.mapSize ||
        !shadowDrawn_.Shows(shadow, shadow.texel * 0.5f)) {
        ShadowPass(shadow);
        stats_.shadowMapsDrawn = 1;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget_);
    glViewport(0, 0, scene_.x, scene_.y);
}

void Renderer::SceneUniforms(const RenderFrame& frame, const ViewLists& lists) {
    const QualitySettings& q = lists.quality;
    Gpu::SceneConstants& c = gpu_->scene;
    c.viewProj = lists.viewProj;
    // The map's 0..1 from the projection's -1..1.
    const glm::mat4 toMap =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f));
    c.shadowFromWorld = toMap * lists.shadow.lightViewProj;
    c.toLight = glm::length(frame.light.direction) > 1e-6f ? -glm::normalize(frame.light.direction)
                                                           : glm::vec3(0, 1, 0);
    c.lightColor = frame.light.color * std::max(frame.light.intensity, 0.0f);
    c.ambient = frame.ambient;
    c.cameraPos = lists.cameraPos;
    c.fogOn = frame.fog.enabled;
    c.fogColor = frame.fog.color;
    const float fogSpan = std::max(lists.fogRange.y - lists.fogRange.x, 1e-4f);
    c.fogLine = {-1.0f / fogSpan, lists.fogRange.y / fogSpan};
    c.shadows = lists.shadow.on;
    c.shadowTexel = q.shadowMapSize ? 1.0f / float(q.shadowMapSize) : 0.0f;
    gpu_->sceneSet.fill(false);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, c.shadows ? gpu_->shadowMap : 0);
    glActiveTexture(GL_TEXTURE0);
}

bool Renderer::UseMeshVariant(int variant) {
    Gpu& g = *gpu_;
    const size_t v = size_t(variant);
    if (!LinkMeshVariant(variant)) return false;
    glUseProgram(g.meshPrograms[v]);
    if (g.sceneSet[v]) return true;
    g.sceneSet[v] = true;
    const Gpu::SceneConstants& c = g.scene;
    const auto& u = g.meshUniforms[v];
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(c.viewProj));
    glUniformMatrix4fv(u.shadowFromWorld, 1, GL_FALSE, glm::value_ptr(c.shadowFromWorld));
    glUniform3fv(u.toLight, 1, glm::value_ptr(c.toLight));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(c.lightColor));
    glUniform3fv(u.ambient, 1, glm::value_ptr(c.ambient));
    glUniform3fv(u.cameraPos, 1, glm::value_ptr(c.cameraPos));
    glUniform1i(u.fogOn, c.fogOn ? 1 : 0);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(c.fogColor));
    glUniform2fv(u.fogLine, 1, glm::value_ptr(c.fogLine));
    glUniform1i(u.shadows, c.shadows ? 1 : 0);
    glUniform1f(u.shadowTexel, c.shadowTexel);
    return true;
}

void Renderer::OpaquePass(const ViewLists& lists) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    MeshPass(lists.opaque, lists.quality);
}

void Renderer::TransparentPass(const ViewLists& lists) {
    if (!lists.transparent.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        // Water and glass often lie flush with the ground: pulled a little towards the eye they
        // win the depth test cleanly instead of flickering against it.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);
        MeshPass(lists.transparent, lists.quality);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

bool Renderer::LinkMeshProgram(int quality) {
    // Both the plain and the textured program: a scene has both kinds of draw.
    const QualitySettings q = SettingsFor(quality);
    return LinkMeshVariant(MeshVariantFor(q, false)) && LinkMeshVariant(MeshVariantFor(q, true));
}

bool Renderer::LinkMeshVariant(int variant) {
    Gpu& g = *gpu_;
    const size_t v = size_t(variant);
    if (g.meshPrograms[v]) return true;
    if (!ok_ || g.meshFailed[v]) return false;
    const std::string fs = MeshFsFor(variant);
    GLuint p = Link(kMeshVs, fs.c_str(), "mesh", programs_);
    if (!p) {
        // Logged by Link; asked again each frame it would only log again.
        g.meshFailed[v] = true;
        return false;
    }
    g.meshPrograms[v] = p;
    auto at = [p](const char* name) { return glGetUniformLocation(p, name); };
    g.meshUniforms[v] = {
        at("uViewProj"), at("uShadowFromWorld"), at("uTexture"), at("uShadowMap"),  at("uUnlit"),
        at("uToLight"),  at("uLightColor"),      at("uAmbient"), at("uCameraPos"),  at("uFogOn"),
        at("uFogColor"), at("uFogLine"),         at("uShadows"), at("uShadowTexel")};
    glUseProgram(p);
    glUniform1i(g.meshUniforms[v].texture, 0);
    glUniform1i(g.meshUniforms[v].shadowMap, 1);
    glUseProgram(0);
    return true;
}

bool Renderer::LinkShadowProgram() {
    Gpu& g = *gpu_;
    if (g.depthProgram) return true;
    if (g.depthFailed) return false;
    g.depthProgram = Link(kDepthVs, kDepthFs, "shadow", programs_);
    if (!g.depthProgram) {
        // Logged by Link; the scene is drawn without shadows rather than asking again each frame.
        g.depthFailed = true;
        return false;
    }
    g.depthViewProj = glGetUniformLocation(g.depthProgram, "uViewProj");
    return true;
}

void Renderer::ShadowPass(const ShadowView& shadow) {
    Gpu& g = *gpu_;
    const int mapSize = shadow.mapSize;
    if (g.shadowSize != mapSize) {
        // A new map rather than a resized one: Mesa keeps the old storage of a texture that is
        // re-specified while attached to a framebuffer.
        if (g.shadowFbo) glDeleteFramebuffers(1, &g.shadowFbo);
        if (g.shadowMap) glDeleteTextures(1, &g.shadowMap);
        g.shadowFbo = g.shadowMap = 0;
        glGenTextures(1, &g.shadowMap);
        glBindTexture(GL_TEXTURE_2D, g.shadowMap);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, mapSize, mapSize, 0,
                     GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &g.shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowMap, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        g.shadowSize = mapSize;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, mapSize, mapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(g.depthProgram);
    glUniformMatrix4fv(g.depthViewProj, 1, GL_FALSE, glm::value_ptr(shadow.lightViewProj));

    shadowDrawn_.Record(shadow);
    const std::vector<ViewItem>& sorted = shadow.casters;
    UploadInstances(sorted, true);
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i + 1;
        while (j < sorted.size() && sorted[j].mesh == sorted[i].mesh) ++j;
        const auto* mesh = static_cast<const MeshGpu*>(sorted[i].mesh);
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
        PointInstances(i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(j - i));
        ++stats_.drawCalls;
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::UploadInstances(const std::vector<ViewItem>& items, bool depthOnly) {
    Gpu& g = *gpu_;
    g.instances.clear();
    g.instances.reserve(items.size());
    for (const ViewItem& i : items) {
        const MeshDraw* d = i.draw;
        Instance inst{};
        std::copy_n(glm::value_ptr(d->model), 16, inst.model);
        if (!depthOnly) {
            glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(d->model)));
            std::copy_n(glm::value_ptr(n), 9, inst.normal);
            std::copy_n(glm::value_ptr(d->material.color), 4, inst.color);
            inst.tiling[0] = d->material.tiling.x;
            inst.tiling[1] = d->material.tiling.y;
        }
        g.instances.push_back(inst);
    }
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.instances.size() * sizeof(Instance)),
                 g.instances.data(), GL_STREAM_DRAW);
}

void Renderer::MeshPass(const std::vector<ViewItem>& items, const QualitySettings& quality) {
    Gpu& g = *gpu_;
    if (items.empty()) return;
    UploadInstances(items, false);
    auto sameBatch = [](const ViewItem& a, const ViewItem& b) {
        return a.mesh == b.mesh && a.texture == b.texture && a.mirrored == b.mirrored &&
               a.draw->material.unlit == b.draw->material.unlit;
    };
    std::array<int, kMeshVariants> unlit;
    unlit.fill(-1);
    int program = -1;
    GLuint texture = ~0u;
    GLenum front = 0;
    for (size_t i = 0; i < items.size();) {
        size_t j = i + 1;
        while (j < items.size() && sameBatch(items[i], items[j])) ++j;
        const ViewItem& it = items[i];
        int variant = MeshVariantFor(quality, it.texture != g.white);
        if (variant != program) {
            // A textured program that does not build on this GL: the draw's plain colour.
            if (!UseMeshVariant(variant)) {
                variant = MeshVariantFor(quality, false);
                UseMeshVariant(variant);
            }
            program = variant;
        }
        if (int(it.draw->material.unlit) != unlit[size_t(variant)]) {
            unlit[size_t(variant)] = it.draw->material.unlit;
            glUniform1i(g.meshUniforms[size_t(variant)].unlit, unlit[size_t(variant)]);
        }
        if (it.texture != texture && it.texture != g.white) {
            texture = it.texture;
            glBindTexture(GL_TEXTURE_2D, texture);
            ++stats_.textureBinds;
        }
        // A mirroring transform turns the winding round.
        GLenum f = it.mirrored ? GL_CW : GL_CCW;
        if (f != front) {
            front = f;
            glFrontFace(f);
        }
        const auto* mesh = static_cast<const MeshGpu*>(it.mesh);
        glBindVertexArray(mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
        PointInstances(i);
        glDrawElementsInstanced(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                                GLsizei(j - i));
        ++stats_.drawCalls;
        ++stats_.batches;
        i = j;
    }
    glFrontFace(GL_CCW);
}

// ---------------------------------------------------------------------------------------------
// Interface

void Renderer::UiPass(const RenderFrame& frame, int width, int height) {
    if (frame.ui.empty()) return;
    Gpu& g = *gpu_;
    for (const std::string& name : SpritesToPaint(frame.ui, spritesMissing_)) EnsureSprite(name);
    BuildUiGeometry(frame.ui, sprites_, glyphs_, g.ui, &spriteInk_);
    stats_.uiQuads += g.ui.quads;
    SubmitUi(g.ui, width, height);
}

bool Renderer::LinkUiProgram(UiProgram program) {
    Gpu& g = *gpu_;
    const size_t k = size_t(program);
    if (g.uiPrograms[k]) return true;
    if (g.uiFailed[k]) return false;
    const UiProgramSource& source = kUiProgramSources[k];
    GLuint p = Link(kUiVs, source.fs, source.what, programs_);
    if (!p) {
        // Logged by Link; the widgets of this kind are left out rather than asked again.
        g.uiFailed[k] = true;
        return false;
    }
    g.uiPrograms[k] = p;
    g.uiScreen[k] = glGetUniformLocation(p, "uScreen");
    g.uiScreenSet[k] = glm::ivec2(0);
    glUseProgram(p);
    // Text samples the glyph atlas on unit 1 (where glyphs are uploaded); images unit 0.
    glUniform1i(glGetUniformLocation(p, "uImage"), program == UiProgram::Glyph ? 1 : 0);
    glUseProgram(0);
    return true;
}

bool Renderer::UseUiProgram(UiProgram program, int width, int height) {
    Gpu& g = *gpu_;
    const size_t k = size_t(program);
    if (!LinkUiProgram(program)) return false;
    glUseProgram(g.uiPrograms[k]);
    if (g.uiScreenSet[k] != glm::ivec2(width, height)) {
        g.uiScreenSet[k] = {width, height};
        glUniform2f(g.uiScreen[k], float(width), float(height));
    }
    return true;
}

void Renderer::SubmitUi(const UiGeometry& ui, int width, int height) {
    Gpu& g = *gpu_;
    // Textures first: making one binds it, which must not disturb the units set up below.
    std::vector<GLuint> images;
    images.reserve(ui.batches.size());
    for (const UiBatch& b : ui.batches)
        images.push_back(b.texture.empty() ? g.spriteAtlas : TextureFor(b.texture));
    glEnable(GL_BLEND);
    // Colour blends over the scene; the frame's alpha stays opaque.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, g.glyphAtlas);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.spriteAtlas);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    const size_t bytes = ui.vertices.size() * sizeof(UiVertex);
    if (bytes > g.uiCapacity) {
        g.uiCapacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.uiCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), ui.vertices.data());

    GLuint bound = g.spriteAtlas;
    int program = -1;
    bool usable = false;
    std::optional<PixelRect> clip;
    for (size_t k = 0; k < ui.batches.size(); ++k) {
        const UiBatch& b = ui.batches[k];
        if (b.clearGlyphs || !b.glyphs.empty()) UploadGlyphs(b);
        if (images[k] != bound &&
            (b.program == UiProgram::Sprite || b.program == UiProgram::Radial)) {
            bound = images[k];
            glBindTexture(GL_TEXTURE_2D, bound);
            ++stats_.textureBinds;
        }
        if (!SameClip(b.clip, clip)) {
            clip = b.clip;
            SetScissor(clip, height);
        }
        if (b.count == 0) continue;
        if (int(b.program) != program) {
            program = int(b.program);
            usable = UseUiProgram(b.program, width, height);
        }
        if (!usable) continue;
        glDrawArrays(GL_TRIANGLES, GLint(b.first), GLsizei(b.count));
        ++stats_.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void Renderer::UploadGlyphs(const UiBatch& b) {
    glActiveTexture(GL_TEXTURE1);
    if (b.clearGlyphs) ClearGlyphTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const GlyphAtlas::Bitmap& m : b.glyphs)
        glTexSubImage2D(GL_TEXTURE_2D, 0, m.x, m.y, m.width, m.height, GL_RED, GL_UNSIGNED_BYTE,
                        m.pixels.data());
    glActiveTexture(GL_TEXTURE0);
}

Image Renderer::ReadPixels() const {
    Image img(width_, height_);
    if (img.Empty()) return img;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    std::vector<uint8_t> raw(img.rgba.size());
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // GL rows run bottom to top; the screen is opaque whatever the buffer's alpha holds.
    const size_t row = size_t(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::copy_n(&raw[size_t(height_ - 1 - y) * row], row, &img.rgba[size_t(y) * row]);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool Renderer::Screenshot(const std::string& pngPath) const {
    return WritePng(pngPath, ReadPixels());
}

}  // namespace iron::backend
