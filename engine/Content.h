#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Registry.h"

namespace iron {

// A content problem: which file, where in it (a JSON pointer) and what was expected.
struct ContentError : std::runtime_error {
    ContentError(const std::string& file, const std::string& where, const std::string& what);
    std::string file, where, expected;
};

struct ComponentDesc {
    std::string className;
    const ClassInfo* info = nullptr;
    bool enabled = true;
    json fields = json::object();
    std::string file, jsonPath;
};

// One object of a scene or template as written in content, with template placements already
// expanded. Building it into live objects happens in the engine.
struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    glm::vec3 position{0.0f};
    glm::vec3 euler{0.0f};
    glm::vec3 scale{1.0f};
    std::optional<RectLayout> rect;
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    // References written inside a template resolve from the template's root, so a template
    // reads the same wherever it is placed.
    bool scopeRoot = false;
    std::string file, jsonPath;
};

// Builds descriptions into objects: references resolve once the whole tree exists, inside the
// scope they were written in ("Child/Sub" from the nearest template root or from the scene's
// roots; "/Root/Child" always from the scene's roots).
class TreeBuilder : public FieldContext {
  public:
    TreeBuilder(ContentLibrary* lib, Scene* scene) : lib_(lib), scene_(scene) {}
    // Builds without activating anything; throws ContentError.
    std::unique_ptr<Object> Build(const ObjectDesc& desc, Object* parent);
    // Resolves the references recorded while building; throws ContentError.
    void Finish();
    // Roots built so far that belong to the scene (for scene-absolute lookups).
    std::vector<Object*> sceneRoots;

    Object* Resolve(const std::string& path) override;
    void Defer(std::function<void()> fn) override;
    ContentLibrary* Content() override { return lib_; }

  private:
    struct Deferred {
        std::function<void()> fn;
        Object* scope;
        std::string file, jsonPath;
    };
    ContentLibrary* lib_;
    Scene* scene_;
    Object* scope_ = nullptr;
    std::string file_, jsonPath_;
    std::vector<Deferred> deferred_;
};

class ContentLibrary {
  public:
    explicit ContentLibrary(std::string root);
    // Reads the build order; "" or the error.
    std::string Load();
    const std::string& Root() const { return root_; }
    const std::vector<std::string>& BuildOrder() const { return buildOrder_; }

    // Parsed and expanded descriptions, cached. Throw ContentError.
    std::shared_ptr<const ObjectDesc> SceneDesc(const std::string& name);
    std::shared_ptr<const ObjectDesc> TemplateDesc(const std::string& name);
    std::shared_ptr<DataAsset> Asset(const std::string& name);
    bool HasTemplate(const std::string& name) const;
    // Every template in the content folder, by name, sorted.
    std::vector<std::string> TemplateNames() const;

    // Parses every scene, template and data asset and builds each scene and template without
    // running it, so broken content stops the game before it starts. "" or the first error.
    std::string ValidateAll();
    // The same checks one piece at a time (a template, a data asset or a scene), for a game that
    // checks what its first screen does not need after that screen is up. False once every
    // piece is checked; error gets "" or what is wrong with the piece just checked.
    bool ValidateNext(std::string& error);

    // Parses an object description from JSON text (tests, tools). Throws ContentError.
    ObjectDesc ParseObject(const json& j, const std::string& file, const std::string& jsonPath);

  private:
    json ReadJson(const std::string& relPath);
    ObjectDesc ParseObjectAt(const json& j, const std::string& file, const std::string& ptr,
                             int depth);
    void ApplyOverrides(ObjectDesc& desc, const json& overrides, const std::string& file,
                        const std::string& ptr);
    std::string root_;
    std::vector<std::string> buildOrder_;
    std::map<std::string, std::shared_ptr<const ObjectDesc>> scenes_, templates_;
    std::map<std::string, std::shared_ptr<DataAsset>> assets_;
    std::vector<std::string> loadingTemplates_;  // to catch a template that contains itself
    // What ValidateNext has still to check: "templates/NAME", "data/NAME", "scenes/NAME".
    std::optional<std::vector<std::string>> unchecked_;
};

}  // namespace iron
