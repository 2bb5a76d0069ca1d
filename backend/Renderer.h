#pragma once
// A forward renderer for OpenGL ES 3.0: one directional light with an optional shadow map,
// linear distance fog, instanced primitive meshes and a batched interface pass on top.
// Construct it with a current GL context (see Window) and call Render once a frame.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "backend/Image.h"
#include "backend/ProgramCache.h"
#include "backend/RenderFrame.h"
#include "backend/SpriteLibrary.h"
#include "backend/Text.h"
#include "backend/TextureLibrary.h"
#include "backend/UiGeometry.h"
#include "backend/ViewLists.h"

namespace iron::backend {

// Per-frame counts, for benchmarks and for checking that batching works.
struct RenderStats {
    int meshDraws = 0;  // draws in the frame
    int culled = 0;     // left out: outside the view, or wholly in complete fog
    int drawCalls = 0;  // GL draw calls, all passes
    int batches = 0;    // instanced mesh batches in the main pass
    int textureBinds = 0;
    int uiQuads = 0;
    int shadowCasters = 0;
    // 1 when this frame drew the shadow map, 0 when it kept the one drawn before.
    int shadowMapsDrawn = 0;
    // Draws of round primitives at their coarse detail (small on screen).
    int coarseDraws = 0;
    // The pixels the 3D scene was drawn at (the window's times the render scale).
    int sceneWidth = 0, sceneHeight = 0;
};

class Renderer {
  public:
    Renderer();
    // With sprites drawn beforehand, e.g. on another thread while the window opened (or only
    // placed: SpriteLibrary::Placed). programCache: a file that keeps the linked shader
    // programs for the next run (ProgramCache); empty, they are compiled every time.
    explicit Renderer(SpriteLibrary sprites, const std::string& programCache = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // False when the interface's shaders did not build (logged); Render then only clears.
    bool Ok() const { return ok_; }
    // Builds the programs that draw the 3D scene at this quality level, which the first
    // screen, all interface, does not wait for: the first Render with meshes at that quality
    // builds it otherwise. False when it does not build on this GL (logged once); frames then
    // show their interface without the scene.
    bool LinkMeshProgram(int quality);
    // Draws the frame into the current framebuffer of width x height drawable pixels.
    void Render(const RenderFrame& frame, int width, int height);
    // What the last Render drew, rows top to bottom; call before presenting the frame.
    Image ReadPixels() const;
    bool Screenshot(const std::string& pngPath) const;

    const RenderStats& Stats() const { return stats_; }
    // Shader programs made from the program cache rather than compiled.
    int ProgramsFromCache() const { return programs_.Loaded(); }
    TextureLibrary& Textures() { return textures_; }
    const SpriteLibrary& Sprites() const { return sprites_; }
    // Drops a cached terrain mesh (a level unloads).
    void ForgetTerrain(uint32_t id);
    // Drops the GL textures made from names, keeping the generated pictures' cache.
    void ForgetTextures();

    // Textures a scene about to start will draw: painted on a worker (painting needs no GL) and
    // uploaded a few at a time by the next frames, so the scene's first frame makes none. A
    // name drawn before its picture is ready is painted at once, as without this.
    void PrepareTextures(const std::vector<std::string>& names);
    // Paints the sprites not drawn yet on a worker; the next frames upload them. A renderer made
    // with placed but unpainted sprites (SpriteLibrary::Placed) paints each on its first draw;
    // this is for the frames after the first, so later screens find theirs ready.
    void PrepareSprites();
    // Sprites not in the atlas yet.
    size_t SpritesMissing() const { return spritesMissing_.size(); }
    // Names asked for by PrepareTextures and not uploaded yet.
    size_t TexturesPreparing() const { return preparing_.size(); }
    // Draws a few hidden objects of one kind the mesh pass knows (step 0, 1, ...: the shadow
    // program, the shadow pass, then plain with this quality's shadow map, textured, unlit,
    // mirrored, blended), so the driver compiles its code for them now rather than in the first
    // frame of a scene; one step a frame spreads that cost. False once the step was the last
    // (or past it). Call before Render in the same frame: Render's clear removes every trace.
    bool Prewarm(int quality, int step);

    // The shadow map is drawn again only when what it shows changed: its box (which follows the
    // camera in steps, not every texel), its size, or the casters in it (one moved by half a
    // texel or more, came or went). Off, it is drawn every frame; the picture is the same.
    void SetShadowCaching(bool on) { cacheShadows_ = on; }
    // Round primitives small on screen are drawn with fewer triangles (Detail::Coarse). Off,
    // everything is drawn at full detail.
    void SetLevelOfDetail(bool on) { levelOfDetail_ = on; }
    // The 3D scene is drawn at this share of the window's pixels (0.25 to 1) and scaled up with
    // a filter; the interface is always drawn at the window's own.
    void SetRenderScale(float scale) { renderScale_ = std::clamp(scale, 0.25f, 1.0f); }
    float RenderScale() const { return renderScale_; }

  private:
    struct Gpu;
    struct MeshGpu;
    class Resources;
    MeshGpu* MeshFor(const MeshDraw& draw);
    unsigned TextureFor(const std::string& name);

    // The passes of a frame, in order (Render).
    void BeginFrame(const RenderFrame& frame, int width, int height);
    // Binds and clears what the scene is drawn into: the window, or at a render scale below 1
    // a framebuffer of that share, which ScaleSceneUp then draws over the window.
    bool BeginScene(const RenderFrame& frame);
    void ScaleSceneUp();
    // Draws the shadow map unless the one kept shows the same; off when its program is missing.
    void ShadowStep(ShadowView& shadow);
    void ShadowPass(const ShadowView& shadow);
    // The frame's camera, light and fog, for the mesh programs of its quality.
    void SceneUniforms(const RenderFrame& frame, const ViewLists& lists);
    // A mesh program in use with this frame's uniforms; false when it does not build.
    bool UseMeshVariant(int variant);
    void OpaquePass(const ViewLists& lists);
    void TransparentPass(const ViewLists& lists);
    // Draws the items, each batch with the program of its quality and texturing.
    void MeshPass(const std::vector<ViewItem>& items, const QualitySettings& quality);
    bool LinkMeshVariant(int variant);
    // Fills the instance buffer with the items' transforms (and their normals and materials
    // unless depthOnly).
    void UploadInstances(const std::vector<ViewItem>& items, bool depthOnly);
    void UiPass(const RenderFrame& frame, int width, int height);
    void SubmitUi(const UiGeometry& geometry, int width, int height);
    void UploadGlyphs(const UiBatch& batch);
    bool LinkUiProgram(UiProgram program);
    bool UseUiProgram(UiProgram program, int width, int height);

    // Construction: the primitive meshes, the sprite and glyph atlases, the interface's
    // vertex layout.
    void UploadPrimitives();
    void MakeAtlases();
    void MakeUiVertexArray();
    bool LinkShadowProgram();
    // Zeroes the bound glyph atlas texture (on unit 1 or the active unit, as bound).
    void ClearGlyphTexture();
    struct Painter;
    // Uploads up to `limit` pictures the worker has painted.
    void UploadPainted(size_t limit);
    void UploadTexture(const std::string& name, std::optional<Image> painted);
    // Paints (or takes from the worker) and uploads a sprite not in the atlas yet.
    void EnsureSprite(const std::string& name);
    void UploadSprite(const std::string& name, const Image& img);

    bool ok_ = false;
    int width_ = 0, height_ = 0;
    ProgramCache programs_;
    std::unique_ptr<Gpu> gpu_;
    TextureLibrary textures_;
    SpriteLibrary sprites_;
    GlyphAtlas glyphs_;
    RenderStats stats_;
    std::shared_ptr<Painter> painter_;
    std::unordered_set<std::string> preparing_;
    std::shared_ptr<Painter> spritePainter_;
    std::unordered_set<std::string> spritesMissing_;
    SpriteInk spriteInk_;
    bool spritesQueued_ = false;
    bool warming_ = false;
    bool cacheShadows_ = true;
    bool levelOfDetail_ = true;
    float renderScale_ = 1.0f;
    // Where this frame's scene is drawn, and its size.
    unsigned sceneTarget_ = 0;
    glm::ivec2 scene_{0};
    // What the shadow map holds.
    ShadowRecord shadowDrawn_;
};

}  // namespace iron::backend
