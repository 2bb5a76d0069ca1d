// The scene of bench/backend/bench_render.cpp drawn through Irrlicht, a lean
// engine: the same 200 primitives (the same meshes and textures, made by our
// backend's own generators) on the same ground, a GLSL material with the
// lighting of our mesh shader at quality 2 (Lambert, ambient, the highlight,
// linear fog), one scene node and one draw per primitive, and the interface's
// rectangles and labels in Irrlicht's 2D. Desktop OpenGL through GLX, so it
// runs in an X server (Xvfb); each frame ends with glFinish and no swap, as
// bench_render's do.
//   xvfb-run -a ./irrlicht_scene [--seconds S] [--scene-only] [--screenshot FILE.png]
// prints one JSON line: frames, mean_ms, median_ms. bench/peer_figures.sh runs
// it beside bench_render, alternating.
#include <GL/gl.h>
#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <vector>

#include "backend/Meshes.h"
#include "backend/TextureLibrary.h"

using namespace irr;
namespace ib = iron::backend;

namespace {

// Builds a fixed scene of shader-lit primitives, draws it with a 2D overlay for a set time and
// prints the frame times. main opens the device, registers the shader material and then adds the
// nodes, which share one mesh per primitive from MeshOf and one texture per name from TextureOf.
// As Irrlicht draws a node, the Constants callback turns that node's material and the light, fog
// and camera constants into uniforms. The driver has to exist before any texture or material is
// made. Some untimed frames come first, then either a screenshot or the timing loop, not both.
constexpr int kWidth = 1280, kHeight = 720;
// Quality 2 of our renderer: the fog's distances times 0.85, the highlight on,
// no shadows.
constexpr float kFogScale = 0.85f;
const glm::vec3 kFogColor{0.55f, 0.7f, 0.88f};
// The way the light travels, not normalised. The shader wants the opposite, a unit vector towards
// the light, which OnSetConstants derives.
const glm::vec3 kLightDirection{0.3f, -1.0f, 0.5f};
const glm::vec3 kLightColor{1, 0.96f, 0.9f};
const glm::vec3 kAmbient{0.35f, 0.38f, 0.45f};
// Used twice, for the camera node and for uCameraPos. The shader does not read the node's
// position, so moving the camera alone would leave fog and highlight measured from here.
const core::vector3df kCamera{0, 6, -18};

// The normal goes through the world matrix itself, not its inverse transpose. That holds for nodes
// that only turn and for the ground, whose uneven scale (12, 1, 12) leaves an upward normal
// upward; other uneven scales would tilt the normals.
const char* kVs = R"(#version 120
uniform mat4 uWorld;
uniform vec2 uTiling;
varying vec3 vWorld;
varying vec3 vNormal;
varying vec2 vUv;
void main() {
    vec4 world = uWorld * gl_Vertex;
    vWorld = world.xyz;
    vNormal = mat3(uWorld) * gl_Normal;
    vUv = gl_MultiTexCoord0.xy * uTiling;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
)";

// Ambient runs from 0.6 of uAmbient on faces looking down to the whole of it on faces looking up.
// The highlight is added only on lit faces, so none shows on a side turned from the light. keep is
// the share of the surface colour left by the fog: with the range 25.5 to 102, a point 63.75 away
// keeps half. The 1e-4 avoids a division by zero when both ends of the range are equal.
const char* kFs = R"(#version 120
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
varying vec3 vWorld;
varying vec3 vNormal;
varying vec2 vUv;
void main() {
    vec4 base = texture2D(uTexture, vUv) * uColor;
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uToLight), 0.0);
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    vec3 color = base.rgb * (ambient + uLightColor * ndl);
    if (ndl > 0.0) {
        vec3 v = normalize(uCameraPos - vWorld);
        vec3 h = normalize(uToLight + v);
        color += uLightColor * (0.25 * pow(max(dot(n, h), 0.0), 32.0));
    }
    float d = length(vWorld - uCameraPos);
    float keep = clamp((uFogRange.y - d) / max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
    gl_FragColor = vec4(mix(uFogColor, color, keep), base.a);
}
)";

// Each node's colour and tiling ride in its material: the diffuse colour and
// the two free parameters of a shader material.
struct Constants : video::IShaderConstantSetCallBack {
    // Copied from the material in OnSetMaterial and read in OnSetConstants. One object serves all
    // the nodes, so these hold the values of the material set last.
    video::SColorf color{1, 1, 1, 1};
    f32 tiling[2] = {1, 1};
    void OnSetMaterial(const video::SMaterial& m) override {
        color = video::SColorf(m.DiffuseColor);
        tiling[0] = m.MaterialTypeParam;
        tiling[1] = m.MaterialTypeParam2;
    }
    void OnSetConstants(video::IMaterialRendererServices* s, s32) override {
        video::IVideoDriver* d = s->getVideoDriver();
        // Irrlicht stores its matrices in the memory order OpenGL expects, so the 16 floats go
        // over without a transpose.
        const core::matrix4& world = d->getTransform(video::ETS_WORLD);
        s->setVertexShaderConstant("uWorld", world.pointer(), 16);
        s->setVertexShaderConstant("uTiling", tiling, 2);
        // A sampler uniform takes the number of a texture unit as an integer; 0 matches the layer
        // the nodes put their texture in.
        s32 unit = 0;
        s->setPixelShaderConstant("uTexture", &unit, 1);
        f32 c[4] = {color.r, color.g, color.b, color.a};
        s->setPixelShaderConstant("uColor", c, 4);
        // Gives about (-0.26, 0.86, -0.43), so the flat ground gets 0.86 of the light's colour.
        glm::vec3 toLight = -glm::normalize(kLightDirection);
        s->setPixelShaderConstant("uToLight", &toLight.x, 3);
        s->setPixelShaderConstant("uLightColor", &kLightColor.x, 3);
        s->setPixelShaderConstant("uAmbient", &kAmbient.x, 3);
        f32 cam[3] = {kCamera.X, kCamera.Y, kCamera.Z};
        s->setPixelShaderConstant("uCameraPos", cam, 3);
        s->setPixelShaderConstant("uFogColor", &kFogColor.x, 3);
        f32 range[2] = {30 * kFogScale, 120 * kFogScale};
        s->setPixelShaderConstant("uFogRange", range, 2);
    }
};

// Copies the generated primitive into an Irrlicht mesh with one buffer. Vertex colours are plain
// white, since the shader takes its colour from uColor. The caller receives the mesh with its one
// reference.
scene::IMesh* MeshOf(ib::Primitive p) {
    ib::MeshData data = ib::BuildPrimitive(p, ib::Detail::Full);
    auto* buffer = new scene::CDynamicMeshBuffer(video::EVT_STANDARD, video::EIT_32BIT);
    for (const ib::Vertex& v : data.vertices) {
        buffer->getVertexBuffer().push_back(
            video::S3DVertex(v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y,
                             v.normal.z, video::SColor(255, 255, 255, 255), v.uv.x, v.uv.y));
    }
    for (uint32_t i : data.indices) buffer->getIndexBuffer().push_back(i);
    // The buffer's box has to be right before the mesh works out its own from it below; the scene
    // manager culls nodes by these boxes.
    buffer->recalculateBoundingBox();
    buffer->setHardwareMappingHint(scene::EHM_STATIC);
    auto* mesh = new scene::SMesh();
    mesh->addMeshBuffer(buffer);
    // addMeshBuffer took its own reference, so this gives up ours and leaves the mesh as the
    // owner.
    buffer->drop();
    mesh->recalculateBoundingBox();
    return mesh;
}

// Makes each named texture once and returns the same pointer afterwards; the driver owns it, so
// callers must not drop it. A name the generator does not know ends the program, so a run never
// times a scene with a texture missing.
video::ITexture* TextureOf(video::IVideoDriver* driver, const std::string& name) {
    static std::map<std::string, video::ITexture*> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    ib::Image img;
    // No name means one white texel, which leaves uColor unchanged when the shader multiplies the
    // two.
    if (name.empty()) {
        img.width = img.height = 1;
        img.rgba = {255, 255, 255, 255};
    } else if (auto g = ib::TextureLibrary::Generate(name)) {
        img = *g;
    } else {
        std::fprintf(stderr, "irrlicht_scene: no texture %s\n", name.c_str());
        std::exit(1);
    }
    std::vector<u32> argb(size_t(img.width) * size_t(img.height));
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* p = &img.rgba[i * 4];
        // From RGBA bytes to a packed ARGB word; SColor takes alpha first. The bytes 255, 128, 0,
        // 255 become 0xFFFF8000.
        argb[i] = video::SColor(p[3], p[0], p[1], p[2]).color;
    }
    video::IImage* image = driver->createImageFromData(
        video::ECF_A8R8G8B8, core::dimension2d<u32>(u32(img.width), u32(img.height)), argb.data());
    video::ITexture* t = driver->addTexture(name.empty() ? "white" : name.c_str(), image);
    image->drop();
    made[name] = t;
    return t;
}

video::SColor Color(float r, float g, float b, float a) {
    // Clamps, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1 gives 255.
    auto c = [](float v) { return u32(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return video::SColor(c(a), c(r), c(g), c(b));
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    const char* screenshot = nullptr;
    bool sceneOnly = false;
    for (int i = 1; i < argc; ++i) {
        // An option that lacks its value fails this test and falls through to the usage message,
        // with exit code 2.
        if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--scene-only"))
            sceneOnly = true;
        else {
            std::fprintf(
                stderr,
                "usage: irrlicht_scene [--seconds S] [--scene-only] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    SIrrlichtCreationParameters params;
    params.DriverType = video::EDT_OPENGL;
    params.WindowSize = core::dimension2d<u32>(kWidth, kHeight);
    params.Bits = 32;
    params.Vsync = false;
    params.AntiAlias = 0;
    params.LoggingLevel = ELL_ERROR;
    IrrlichtDevice* device = createDeviceEx(params);
    if (!device) {
        std::fprintf(stderr, "irrlicht_scene: no OpenGL window (run it in an X server)\n");
        return 1;
    }
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* smgr = device->getSceneManager();

    auto* constants = new Constants();
    // The base material EMT_SOLID draws without blending, so the alpha the shader writes does not
    // make a node transparent. The result is the new material's number, or negative when the
    // shaders fail to compile or link.
    s32 shader = driver->getGPUProgrammingServices()->addHighLevelShaderMaterial(
        kVs, "main", video::EVST_VS_1_1, kFs, "main", video::EPST_PS_1_1, constants,
        video::EMT_SOLID);
    // The material holds its own reference to the callback; this releases the one from new.
    constants->drop();
    if (shader < 0) {
        std::fprintf(stderr, "irrlicht_scene: the GLSL material does not build\n");
        return 1;
    }

    std::map<ib::Primitive, scene::IMesh*> meshes;
    int nodes = 0;
    auto node = [&](ib::Primitive p, const core::vector3df& at, float yawRadians,
                    const core::vector3df& scale, video::SColor color, const std::string& texture,
                    float tiling) {
        if (!meshes.count(p)) meshes[p] = MeshOf(p);
        // The mesh is shared, but the node gets its own copy of the materials, so the settings
        // below touch this node alone. Irrlicht takes rotations in degrees, hence the conversion.
        scene::IMeshSceneNode* n = smgr->addMeshSceneNode(
            meshes[p], nullptr, -1, at, {0, yawRadians * core::RADTODEG, 0}, scale);
        video::SMaterial& m = n->getMaterial(0);
        m.MaterialType = video::E_MATERIAL_TYPE(shader);
        m.DiffuseColor = color;
        m.MaterialTypeParam = m.MaterialTypeParam2 = tiling;
        m.setTexture(0, TextureOf(driver, texture));
        m.TextureLayer[0].BilinearFilter = false;
        m.TextureLayer[0].TrilinearFilter = true;
        // The fragment shader does its own lighting and fog, so Irrlicht's fixed ones stay off.
        m.Lighting = false;
        m.FogEnable = false;
        ++nodes;
    };
    // Scale and tiling are both 12, so the texture keeps the density it would have on an unscaled
    // plane with a tiling of 1.
    node(ib::Primitive::Plane, {0, 0, 0}, 0, {12, 1, 12}, Color(1, 1, 1, 1),
         "noise:#6f8f48:#a8c070:8", 12);
    const ib::Primitive kinds[] = {ib::Primitive::Box, ib::Primitive::Sphere,
                                   ib::Primitive::Capsule, ib::Primitive::Cylinder,
                                   ib::Primitive::Cone};
    const char* textures[] = {"", "wood:#c89a5e:#7a5230", "brick:#a0523a:#d8cfc0",
                              "cloth:#3355aa:#aa8833"};
    // Ten rows of twenty, x from -30 to 27 and z from -5 to 31. Node 47 is column 7 of row 2: x =
    // 21 - 30 = -9, z = 8 - 5 = 3, kind 47 % 5 = 2 (capsule), texture 47 % 4 = 3 (cloth). Five
    // kinds against four textures repeat after 20 nodes, so each row holds every pairing once.
    for (int i = 0; i < 200; ++i) {
        float x = float(i % 20) * 3.0f - 30.0f, z = float(i / 20) * 4.0f - 5.0f;
        node(kinds[i % 5], {x, 1, z}, float(i) * 0.3f, {1, 1, 1},
             Color(0.5f + 0.5f * std::sin(float(i)), 0.6f, 0.5f + 0.5f * std::cos(float(i)), 1),
             textures[i % 4], 1);
    }
    // Irrlicht takes a point to look at, not a direction, so the direction is added to the
    // position. The new camera becomes the active one, which drawAll uses.
    scene::ICameraSceneNode* camera =
        smgr->addCameraSceneNode(nullptr, kCamera, kCamera + core::vector3df(0, -0.3f, 1));
    camera->setFOV(60.0f * core::DEGTORAD);
    camera->setNearValue(0.3f);
    camera->setFarValue(1000.0f);
    camera->setAspectRatio(float(kWidth) / float(kHeight));

    // The interface of bench_render's frame: its pictures as rectangles of their
    // colour, its texts as labels.
    struct Rect {
        int x, y, w, h;
        video::SColor color;
    };
    // Pixels of a 1280 x 720 window, written out, so a change of kWidth or kHeight does not move
    // them. They are painted in this order, later ones on top, so a panel must come before what
    // lies on it. The last is the health bar's filling: 70 percent of the 396 pixels inside its
    // frame, 277.
    std::vector<Rect> rects = {
        {0, 0, 1280, 70, Color(0, 0, 0, 0.5f)},
        {20, 12, 46, 46, Color(1, 1, 1, 1)},
        {1130, 10, 50, 50, Color(1, 1, 1, 1)},
        {1200, 10, 50, 50, Color(1, 1, 1, 1)},
        {40, 100, 420, 190, Color(0.1f, 0.1f, 0.2f, 0.8f)},
        {1140, 100, 110, 110, Color(1, 0.8f, 0.2f, 1)},
        {1080, 470, 180, 180, Color(0.15f, 0.25f, 0.15f, 0.7f)},
        {1080, 470, 180, 180, Color(1, 1, 1, 1)},
        {1160, 550, 20, 20, Color(0.3f, 0.7f, 1, 1)},
        {40, 480, 200, 200, Color(1, 1, 1, 0.8f)},
        {95, 535, 90, 90, Color(1, 1, 1, 0.9f)},
        {300, 660, 400, 24, Color(0, 0, 0, 0.5f)},
        {302, 662, 277, 20, Color(0.85f, 0.15f, 0.15f, 1)},
    };
    // The slots start at x = 760, 850, 940 and 1030, the same as the labels Sword to Block just
    // below them. Each 56-pixel picture sits 12 pixels in, centred across its 80-pixel slot, and
    // is pushed after the slot to be drawn over it.
    for (int i = 0; i < 4; ++i) {
        rects.push_back({760 + i * 90, 600, 80, 80, Color(0.15f, 0.18f, 0.25f, 0.85f)});
        rects.push_back({772 + i * 90, 606, 56, 56, Color(1, 1, 1, 1)});
        rects.push_back({480 + i * 80, 100, 70, 70, Color(1, 0.85f, 0.2f, 1)});
    }
    struct Label {
        int x, y, w, h;
        const wchar_t* text;
    };
    std::vector<Label> labels = {
        {76, 12, 200, 46, L"12 500"},
        {440, 8, 400, 54, L"Level 7 - The Old Mill"},
        {60, 110, 380, 40, L"OBJECTIVE"},
        {60, 150, 380, 130,
         L"Ride to the old mill before nightfall and capture the three flags "
         L"guarded by the "
         L"bandits."},
        {1140, 100, 110, 110, L"1:24"},
        {760, 680, 80, 24, L"Sword"},
        {850, 680, 80, 24, L"Bow"},
        {940, 680, 80, 24, L"Mount"},
        {1030, 680, 80, 24, L"Block"},
        {300, 630, 400, 28, L"Health 70 / 100"},
        {480, 175, 320, 30, L"Enemies left: 4"},
    };
    gui::IGUIFont* font = device->getGUIEnvironment()->getBuiltInFont();

    const video::SColor clear = Color(kFogColor.x, kFogColor.y, kFogColor.z, 1);
    // Leaves out endScene, which is where Irrlicht swaps the buffers, so the finished picture
    // stays in the back buffer for the screenshot to read. Clearing to the fog's colour lets
    // distant ground fade into the background.
    auto frame = [&] {
        driver->beginScene(true, true, clear);
        smgr->drawAll();
        if (sceneOnly) {
            // This early way out needs its own glFinish, or the timing would miss work still
            // queued in the driver.
            glFinish();
            return;
        }
        for (const Rect& r : rects)
            driver->draw2DRectangle(r.color, core::rect<s32>(r.x, r.y, r.x + r.w, r.y + r.h));
        for (const Label& l : labels)
            font->draw(l.text, core::rect<s32>(l.x, l.y, l.x + l.w, l.y + l.h),
                       video::SColor(255, 255, 255, 255), true, true);
        glFinish();
    };
    // Textures, meshes and the driver's code made once, as in play.
    for (int i = 0; i < 5; ++i) frame();
    if (screenshot) {
        // Read back from the buffer drawn into (Irrlicht's own screenshot reads the
        // front).
        frame();
        std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<u32> argb(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // OpenGL returns the bottom row first while the image starts at the top, so row 0
                // is taken from row 719. Alpha is set to 255, so the saved picture is opaque
                // whatever the buffer held.
                const uint8_t* p = &rgba[(size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 4];
                argb[size_t(y) * kWidth + size_t(x)] = video::SColor(255, p[0], p[1], p[2]).color;
            }
        video::IImage* shot = driver->createImageFromData(
            video::ECF_A8R8G8B8, core::dimension2d<u32>(kWidth, kHeight), argb.data());
        // A failure to make or to write the image gives exit code 1. Either way the program ends
        // here, without the JSON line.
        bool ok = shot && driver->writeImageToFile(shot, screenshot);
        if (shot) shot->drop();
        driver->endScene();
        device->drop();
        return ok ? 0 : 1;
    }
    std::vector<double> ms;
    auto now = [] { return std::chrono::steady_clock::now(); };
    auto start = now();
    // The clock is checked between frames, so the last one may run past the limit and still
    // counts.
    while (std::chrono::duration<double>(now() - start).count() < seconds) {
        auto t0 = now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(now() - t0).count());
    }
    driver->endScene();
    double sum = 0;
    for (double v : ms) sum += v;
    // The median below is read by position, so the times must be sorted first; with an even count
    // it is the upper of the middle two.
    std::sort(ms.begin(), ms.end());
    std::printf(
        "{\"peer\": \"irrlicht\", \"frames\": %zu, \"mean_ms\": %.3f, \"median_ms\": %.3f, "
        "\"nodes\": %d}\n",
        ms.size(), sum / double(ms.size()), ms[ms.size() / 2], nodes);
    device->drop();
    return 0;
}
