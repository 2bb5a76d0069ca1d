/*
 * Reads scenes, templates and data assets from JSON files and turns them into objects. Work goes
 * in two stages: ContentLibrary parses a file into a description tree and caches it, then
 * TreeBuilder makes live objects from that tree. References between objects wait until the whole
 * tree stands, so Finish must follow the last Build. Key names and shapes are checked while
 * parsing, component field values while building; validation therefore runs both stages on scratch
 * scenes. Errors carry the file and a JSON pointer to the place at fault.
 */
#include "engine/Content.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/Engine.h"

namespace fs = std::filesystem;

namespace iron {

// The text reads "file at where: expected", and " at where" falls away when the fault concerns the
// file as a whole. Callers test for that empty where to move an error to the line that named the
// file.
ContentError::ContentError(const std::string& f, const std::string& w, const std::string& wh)
    : std::runtime_error(f + (w.empty() ? "" : " at " + w) + ": " + wh),
      file(f),
      where(w),
      expected(wh) {}

namespace {
std::string LineColumn(const std::string& text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

std::string Escape(const std::string& key) {
    // JSON pointer escaping, so paths in messages can be followed in an editor.
    std::string out;
    // One pass over the characters, so the '~' put in for a slash is not escaped again: "a/b"
    // becomes "a~1b".
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

const char* KindName(const json& j) {
    switch (j.type()) {
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a text";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::null:
            return "null";
        default:
            return "a number";
    }
}

// Counts levels of children and includes together, so a file that includes itself ends in an error
// instead of endless recursion. A template starts again from 0; its loops are caught by name in
// TemplateDesc.
constexpr int kMaxDepth = 64;
// Copying and printing a parsed value recurses once per level: a file nested thousands deep
// would overflow the stack long after parsing succeeded. Real content stays below 20.
constexpr int kMaxJsonNesting = 256;

// True when brackets outside texts nest deeper than limit; *at is the byte where they do.
bool NestingBeyond(const std::string& text, int limit, size_t* at) {
    int depth = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inText) {
            // Steps over the escaped character, so that \" does not end the text.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) {
                *at = i;
                return true;
            }
        } else if (c == ']' || c == '}') {
            // Surplus closing brackets may take the depth below zero; the parser reports them
            // afterwards.
            --depth;
        }
    }
    return false;
}
}  // namespace

ContentLibrary::ContentLibrary(std::string root) : root_(std::move(root)) {}

json ContentLibrary::ReadJson(const std::string& rel) {
    // Content names come from content files; keep them inside the content folder.
    fs::path p = fs::path(root_) / rel;
    std::error_code ec;
    // Resolves ".." and symbolic links, and unlike canonical it accepts a path whose last parts do
    // not exist, which leaves the missing file to be reported below.
    fs::path canon = fs::weakly_canonical(p, ec);
    fs::path base = fs::weakly_canonical(root_, ec);
    // The file is inside when all parts of the base are matched. Whole path parts are compared, so
    // a sibling folder "content2" does not pass for "content".
    auto [bi, ci] = std::mismatch(base.begin(), base.end(), canon.begin(), canon.end());
    if (bi != base.end()) throw ContentError(rel, "", "the path leaves the content folder");
    std::ifstream in(p, std::ios::binary);
    if (!in) throw ContentError(rel, "", "the file cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    size_t deepAt = 0;
    if (NestingBeyond(text, kMaxJsonNesting, &deepAt))
        throw ContentError(
            rel, LineColumn(text, deepAt),
            "arrays and objects are nested more than " + std::to_string(kMaxJsonNesting) + " deep");
    try {
        // The arguments mean no callback, exceptions on, and comments in the file skipped.
        return json::parse(text, nullptr, true, true);
    } catch (const json::parse_error& e) {
        std::string msg = e.what();
        // The library puts its own error id and position first; the text is cut to start at
        // "syntax error" because the position is given separately. Its byte count starts at 1,
        // hence the subtraction below.
        auto pos = msg.find("syntax error");
        throw ContentError(
            rel, LineColumn(text, e.byte > 0 ? e.byte - 1 : 0),
            pos != std::string::npos ? msg.substr(pos) : "the file is not valid JSON");
    } catch (const json::exception& e) {
        // A number beyond the range of a double (1e400) and the like.
        std::string msg = e.what();
        // Cuts off the library's bracketed error id, which ends in "] ".
        auto pos = msg.find("] ");
        throw ContentError(rel, "", pos != std::string::npos ? msg.substr(pos + 2) : msg);
    }
}

// Returns an empty text on success and the message on failure, and lets no content error out as an
// exception. A bad entry partway leaves the names before it in buildOrder_, so the order is
// complete only after an empty result.
std::string ContentLibrary::Load() {
    try {
        json j = ReadJson("build.json");
        if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
            throw ContentError("build.json", "",
                               "expected {\"scenes\": [scene names in build order]}");
        buildOrder_.clear();
        for (size_t i = 0; i < j["scenes"].size(); ++i) {
            auto& s = j["scenes"][i];
            if (!s.is_string())
                throw ContentError("build.json", "/scenes/" + std::to_string(i),
                                   "expected a scene name");
            buildOrder_.push_back(s.get<std::string>());
        }
        return "";
    } catch (const ContentError& e) {
        return e.what();
    } catch (const json::exception& e) {
        return std::string("content: ") + e.what();
    }
}

// Tells that the file exists, not that it parses: TemplateDesc can still throw for a name accepted
// here.
bool ContentLibrary::HasTemplate(const std::string& name) const {
    if (templates_.count(name)) return true;
    if (name.find("..") != std::string::npos) return false;
    return fs::exists(fs::path(root_) / "templates" / (name + ".json"));
}

std::vector<std::string> ContentLibrary::TemplateNames() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code given, a missing folder yields an empty list instead of an exception.
    for (auto& entry : fs::directory_iterator(fs::path(root_) / "templates", ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // A directory is listed in no particular order; sorting makes the result the same on each
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

// The result is a root description that stands for the scene itself, with the top-level objects as
// its children. Its name comes from the argument, and the file's own "name" key is accepted but
// not read.
std::shared_ptr<const ObjectDesc> ContentLibrary::SceneDesc(const std::string& name) {
    if (auto it = scenes_.find(name); it != scenes_.end()) return it->second;
    std::string file = "scenes/" + name + ".json";
    json j = ReadJson(file);
    if (!j.is_object())
        throw ContentError(file, "", "expected a scene object {\"name\", \"objects\"}");
    for (auto& [k, v] : j.items())
        if (k != "name" && k != "objects")
            throw ContentError(file, "/" + Escape(k), "unknown key in a scene");
    if (!j.contains("objects") || !j["objects"].is_array())
        throw ContentError(file, "/objects", "expected an array of objects");
    auto desc = std::make_shared<ObjectDesc>();
    desc->name = name;
    desc->file = file;
    for (size_t i = 0; i < j["objects"].size(); ++i)
        desc->children.push_back(
            ParseObjectAt(j["objects"][i], file, "/objects/" + std::to_string(i), 0));
    // Stored after the whole file has parsed, so a failed scene leaves nothing in the cache and is
    // read again next time.
    scenes_[name] = desc;
    return desc;
}

std::shared_ptr<const ObjectDesc> ContentLibrary::TemplateDesc(const std::string& name) {
    if (auto it = templates_.find(name); it != templates_.end()) return it->second;
    std::string file = "templates/" + name + ".json";
    if (name.empty() || name.find("..") != std::string::npos)
        throw ContentError(file, "", "not a template name");
    // The names being loaded form a stack. If A places B and B places A, the stack holds A and B
    // when A is asked for again, and the loop ends here. Finished templates do not get this far,
    // as the cache answers for them.
    for (auto& t : loadingTemplates_)
        if (t == name) throw ContentError(file, "", "the template contains itself");
    loadingTemplates_.push_back(name);
    try {
        json j = ReadJson(file);
        auto desc = std::make_shared<ObjectDesc>(ParseObjectAt(j, file, "", 0));
        // Marks the root from which relative paths written inside the template are resolved when
        // it is built.
        desc->scopeRoot = true;
        templates_[name] = desc;
        loadingTemplates_.pop_back();
        return desc;
    } catch (...) {
        // Without this a template that failed once would be reported as containing itself on the
        // next try.
        loadingTemplates_.pop_back();
        throw;
    }
}

// Hands out one shared instance per name, so a change made through one holder is seen by the
// others. The class named in the file decides the type, and it must be registered as an asset
// class, not as a component.
std::shared_ptr<DataAsset> ContentLibrary::Asset(const std::string& name) {
    if (auto it = assets_.find(name); it != assets_.end()) return it->second;
    std::string file = "data/" + name + ".json";
    if (name.empty() || name.find("..") != std::string::npos)
        throw ContentError(file, "", "not a data asset name");
    json j = ReadJson(file);
    if (!j.is_object() || !j.contains("class") || !j["class"].is_string())
        throw ContentError(file, "", "expected {\"class\": a data asset class, fields...}");
    std::string cls = j["class"].get<std::string>();
    const ClassInfo* ci = Registry::Get().Find(cls);
    if (!ci || ci->isComponent || !ci->createAsset)
        throw ContentError(file, "/class", "unknown data asset class \"" + cls + "\"");
    auto asset = ci->createAsset();
    // The context for fields read outside any scene: no path resolves and putting off a reference
    // is an error. The library is still reachable, so a field may ask for other content.
    struct AssetContext : FieldContext {
        ContentLibrary* lib;
        Object* Resolve(const std::string&) override { return nullptr; }
        void Defer(std::function<void()>) override {
            throw FieldError("a data asset cannot refer to scene objects");
        }
        ContentLibrary* Content() override { return lib; }
    } ctx;
    ctx.lib = this;
    for (auto& [k, v] : j.items()) {
        if (k == "class") continue;
        const FieldInfo* f = ci->Field(k);
        if (!f) throw ContentError(file, "/" + Escape(k), "unknown field of " + cls);
        try {
            f->read(asset.get(), v, ctx);
        } catch (const FieldError& e) {
            throw ContentError(file, "/" + Escape(k), e.what());
        }
    }
    assets_[name] = asset;
    return asset;
}

ObjectDesc ContentLibrary::ParseObject(const json& j, const std::string& file,
                                       const std::string& ptr) {
    return ParseObjectAt(j, file, ptr, 0);
}

// Builds one description in a fixed order: an include replaces the object outright, a template
// supplies the starting values, then the object's own keys, components and children are laid over
// it, and overrides come last. Any unknown key is an error, so a misspelt one does not pass
// unnoticed.
ObjectDesc ContentLibrary::ParseObjectAt(const json& j, const std::string& file,
                                         const std::string& ptr, int depth) {
    if (depth > kMaxDepth) throw ContentError(file, ptr, "objects are nested too deeply");
    if (!j.is_object())
        throw ContentError(file, ptr, std::string("expected an object, found ") + KindName(j));

    ObjectDesc d;
    std::string where = file;
    std::string pointer = ptr;
    // An include stands for the object written in another file.
    if (j.contains("include")) {
        if (!j["include"].is_string())
            throw ContentError(file, ptr + "/include", "expected a file path");
        if (j.size() != 1) throw ContentError(file, ptr, "an include takes no other keys");
        std::string inc = j["include"].get<std::string>();
        json sub;
        try {
            sub = ReadJson(inc);
        } catch (const ContentError& e) {
            // Said where the include is written: the path alone may name no file at all.
            if (e.file == inc && e.where.empty())
                throw ContentError(file, ptr + "/include", e.expected + " (" + inc + ")");
            throw;
        }
        // The pointer starts afresh because places are now counted within the included file.
        return ParseObjectAt(sub, inc, "", depth + 1);
    }
    if (j.contains("template")) {
        if (!j["template"].is_string())
            throw ContentError(file, ptr + "/template", "expected a template name");
        std::string tname = j["template"].get<std::string>();
        try {
            // A copy: what this placement changes must not reach the cached template that other
            // placements share.
            d = *TemplateDesc(tname);
        } catch (const ContentError& e) {
            // A fault of the template file as a whole, such as a missing file, is reported where
            // the template is placed. A fault deeper inside keeps its own file and pointer.
            if (e.file == "templates/" + tname + ".json" && e.where.empty())
                throw ContentError(file, ptr + "/template", e.expected);
            throw;
        }
        d.scopeRoot = true;
    }
    // The shape is tested first, then ContentFloat converts each number; its FieldError knows no
    // place, so it is turned into a ContentError with file and pointer.
    auto vec3 = [&](const char* key, glm::vec3& out) {
        auto& v = j[key];
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() ||
            !v[2].is_number())
            throw ContentError(file, ptr + "/" + key, "expected an array of 3 numbers");
        try {
            out = {ContentFloat(v[0], "a number"), ContentFloat(v[1], "a number"),
                   ContentFloat(v[2], "a number")};
        } catch (const FieldError& e) {
            throw ContentError(file, ptr + "/" + key, e.what());
        }
    };
    auto vec2 = [&](const json& v, const std::string& p, glm::vec2& out) {
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            throw ContentError(file, p, "expected an array of 2 numbers");
        try {
            out = {ContentFloat(v[0], "a number"), ContentFloat(v[1], "a number")};
        } catch (const FieldError& e) {
            throw ContentError(file, p, e.what());
        }
    };
    for (auto& [k, v] : j.items()) {
        std::string kp = ptr + "/" + Escape(k);
        // These four are handled apart from this loop, because they need the rest of the object in
        // place or a fixed order among themselves.
        if (k == "template" || k == "overrides" || k == "components" || k == "children") continue;
        if (k == "name") {
            if (!v.is_string()) throw ContentError(file, kp, "expected a text");
            d.name = v.get<std::string>();
        } else if (k == "tag") {
            if (!v.is_string()) throw ContentError(file, kp, "expected a text");
            d.tag = v.get<std::string>();
        } else if (k == "active") {
            if (!v.is_boolean()) throw ContentError(file, kp, "expected true or false");
            d.active = v.get<bool>();
        } else if (k == "position") {
            vec3("position", d.position);
        } else if (k == "rotation") {
            vec3("rotation", d.euler);
        } else if (k == "scale") {
            vec3("scale", d.scale);
        } else if (k == "rect") {
            if (!v.is_object())
                throw ContentError(file, kp, "expected {anchorMin, anchorMax, pivot, pos, size}");
            // Starts from the template's rect if there is one, so a placement can give just "size"
            // and keep the template's anchors and pivot.
            RectLayout r = d.rect.value_or(RectLayout{});
            for (auto& [rk, rv] : v.items()) {
                std::string rp = kp + "/" + Escape(rk);
                if (rk == "anchorMin")
                    vec2(rv, rp, r.anchorMin);
                else if (rk == "anchorMax")
                    vec2(rv, rp, r.anchorMax);
                else if (rk == "anchor") {
                    // Both anchors on one point, so the rect no longer spans any part of the
                    // parent.
                    vec2(rv, rp, r.anchorMin);
                    r.anchorMax = r.anchorMin;
                } else if (rk == "pivot")
                    vec2(rv, rp, r.pivot);
                else if (rk == "pos")
                    vec2(rv, rp, r.pos);
                else if (rk == "size")
                    vec2(rv, rp, r.size);
                else if (rk == "stretch") {
                    // Fills the parent, inset by the given margin.
                    if (!rv.is_number()) throw ContentError(file, rp, "expected a number (margin)");
                    float m = 0;
                    try {
                        m = ContentFloat(rv, "a number (margin)");
                    } catch (const FieldError& e) {
                        throw ContentError(file, rp, e.what());
                    }
                    r.anchorMin = {0, 0};
                    r.anchorMax = {1, 1};
                    r.pivot = {0.5f, 0.5f};
                    r.pos = {0, 0};
                    // With the anchors at the parent's corners, size is what is added to the
                    // parent's own: a margin of 10 gives -20, so a parent 200 wide leaves 180.
                    r.size = {-2 * m, -2 * m};
                } else
                    throw ContentError(file, rp, "unknown key in a rect");
            }
            d.rect = r;
        } else {
            throw ContentError(file, kp, "unknown key in an object");
        }
    }
    // Tested after the keys and the template have been read, since either may supply the name.
    if (d.name.empty()) throw ContentError(file, ptr, "an object needs a \"name\"");
    d.file = file;
    if (d.jsonPath.empty() || !j.contains("template")) d.jsonPath = ptr;

    // Components listed here are added after those of the template and do not replace them, even
    // when the class is the same. To change a template's component, use overrides.
    if (j.contains("components")) {
        auto& comps = j["components"];
        if (!comps.is_array()) throw ContentError(file, ptr + "/components", "expected an array");
        for (size_t i = 0; i < comps.size(); ++i) {
            std::string cp = ptr + "/components/" + std::to_string(i);
            auto& c = comps[i];
            if (!c.is_object() || !c.contains("class") || !c["class"].is_string())
                throw ContentError(file, cp, "expected {\"class\": a component class, fields...}");
            ComponentDesc cd;
            cd.className = c["class"].get<std::string>();
            cd.info = Registry::Get().Find(cd.className);
            if (!cd.info || !cd.info->isComponent)
                throw ContentError(file, cp + "/class",
                                   "unknown component class \"" + cd.className + "\"");
            if (!cd.info->createComponent)
                throw ContentError(file, cp + "/class",
                                   "the class \"" + cd.className + "\" cannot be created");
            cd.file = file;
            cd.jsonPath = cp;
            for (auto& [k, v] : c.items()) {
                if (k == "class") continue;
                if (k == "enabled") {
                    if (!v.is_boolean())
                        throw ContentError(file, cp + "/enabled", "expected true or false");
                    cd.enabled = v.get<bool>();
                    continue;
                }
                // Only the name is checked here. The value is kept as raw JSON until TreeBuilder
                // writes it, when a wrong type comes to light.
                if (!Registry::Get().FindField(cd.info, k))
                    throw ContentError(file, cp + "/" + Escape(k),
                                       "unknown field of " + cd.className);
                cd.fields[k] = v;
            }
            d.components.push_back(std::move(cd));
        }
    }
    if (j.contains("children")) {
        auto& ch = j["children"];
        if (!ch.is_array()) throw ContentError(file, ptr + "/children", "expected an array");
        // Children also join those from the template. Each goes one level deeper, which is what
        // kMaxDepth measures.
        for (size_t i = 0; i < ch.size(); ++i)
            d.children.push_back(
                ParseObjectAt(ch[i], file, ptr + "/children/" + std::to_string(i), depth + 1));
    }
    // Last, so that overrides can also reach components and children added by this same object.
    if (j.contains("overrides")) ApplyOverrides(d, j["overrides"], file, ptr + "/overrides");
    return d;
}

// Overrides name "Class.field" on the placed object or "Child/Path:Class.field" below it.
void ContentLibrary::ApplyOverrides(ObjectDesc& d, const json& overrides, const std::string& file,
                                    const std::string& ptr) {
    if (!overrides.is_object())
        throw ContentError(file, ptr, "expected {\"[Child/Path:]Class.field\": value}");
    for (auto& [key, value] : overrides.items()) {
        std::string kp = ptr + "/" + Escape(key);
        // "Arm/Hand:Lamp.color" gives path "Arm/Hand", class "Lamp" and field "color". Without a
        // colon the path stays empty and the placed object itself is meant.
        std::string path, rest = key;
        size_t colon = key.find(':');
        if (colon != std::string::npos) {
            path = key.substr(0, colon);
            rest = key.substr(colon + 1);
        }
        size_t dot = rest.find('.');
        if (dot == std::string::npos) throw ContentError(file, kp, "expected \"Class.field\"");
        std::string cls = rest.substr(0, dot), field = rest.substr(dot + 1);
        ObjectDesc* target = &d;
        size_t start = 0;
        // Walks down one name per turn. For "Arm/Hand" the first turn finds the slash at 3 and
        // takes "Arm", the second starts at 4, takes "Hand" and ends the loop. The pointers stay
        // valid because no child is added here.
        while (!path.empty() && start <= path.size()) {
            size_t slash = path.find('/', start);
            std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            ObjectDesc* next = nullptr;
            // Runs on after a match, so among children of the same name the last one is taken. The
            // component search below does likewise, and there a base class name matches too.
            for (auto& c : target->children)
                if (c.name == part) next = &c;
            if (!next)
                throw ContentError(file, kp, "no child \"" + part + "\" in the placed template");
            target = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        ComponentDesc* comp = nullptr;
        for (auto& c : target->components)
            if (c.info && c.info->IsA(cls)) comp = &c;
        if (!comp) throw ContentError(file, kp, "the object has no component " + cls);
        // Held in the description itself rather than among the registered fields, so it is handled
        // before the field lookup.
        if (field == "enabled") {
            if (!value.is_boolean()) throw ContentError(file, kp, "expected true or false");
            comp->enabled = value.get<bool>();
            continue;
        }
        if (!Registry::Get().FindField(comp->info, field))
            throw ContentError(file, kp, "unknown field of " + cls);
        comp->fields[field] = value;
        // Errors in the value point at the override, not the template.
        comp->file = file;
        comp->jsonPath = kp.substr(0, kp.size() - Escape(key).size() - 1);
    }
}

// --- building --------------------------------------------------------------------------------

std::unique_ptr<Object> TreeBuilder::Build(const ObjectDesc& desc, Object* parent) {
    // Makes the object with its components, then its children by recursion, and hands ownership to
    // the caller. The parent pointer is set but the parent's list is not touched: the recursive
    // call adds the child itself, and a root is left for the caller to place. No Awake or OnEnable
    // is called from here.
    auto obj = std::make_unique<Object>(desc.name);
    Object* raw = obj.get();
    raw->SetTag(desc.tag);
    raw->activeSelf_ = desc.active;
    raw->parent_ = parent;
    raw->scene_ = parent ? parent->scene_ : scene_;
    raw->localPosition = desc.position;
    // Content gives angles in degrees; glm wants radians.
    raw->localRotation = glm::quat(glm::radians(desc.euler));
    raw->localScale = desc.scale;
    raw->rect = desc.rect;
    Object* outerScope = scope_;
    // A template's root opens a new scope for itself and what lies below it, and other objects
    // keep the scope they are in. The old value is put back at the end, so the siblings of a
    // nested template resolve from the outer root again.
    if (desc.scopeRoot || !scope_) scope_ = desc.scopeRoot ? raw : nullptr;
    for (auto& cd : desc.components) {
        auto comp = cd.info->createComponent();
        Component* c = comp.get();
        // Owner and class are set before any field is written, so code run by WriteField finds the
        // component attached.
        c->object_ = raw;
        c->classInfo_ = cd.info;
        c->enabled_ = cd.enabled;
        raw->components_.push_back(std::move(comp));
        // Kept in members, along with jsonPath_, so that Defer can note where the value being
        // written came from.
        file_ = cd.file;
        for (auto& [k, v] : cd.fields.items()) {
            const FieldInfo* f = Registry::Get().FindField(cd.info, k);
            jsonPath_ = cd.jsonPath + "/" + k;
            try {
                WriteField(c, cd.info, f, v, *this);
            } catch (const FieldError& e) {
                scope_ = outerScope;
                throw ContentError(cd.file, jsonPath_, e.what());
            }
        }
    }
    // Children come after the components, so a reference to a child cannot be resolved while its
    // parent's fields are written; such work goes through Defer.
    for (auto& child : desc.children) raw->children_.push_back(Build(child, raw));
    scope_ = outerScope;
    return obj;
}

void TreeBuilder::Defer(std::function<void()> fn) {
    // The scope is saved with the work because scope_ will have moved on by the time Finish runs
    // it.
    deferred_.push_back({std::move(fn), scope_, file_, jsonPath_});
}

// Inside a template a relative path is looked up from the template's root and nowhere else. A
// leading slash, or being outside any template, means the scene: "/Hud/Score" looks for a root
// "Hud" and then "Score" below it. Returns null when nothing matches.
Object* TreeBuilder::Resolve(const std::string& path) {
    std::string p = path;
    bool absolute = !p.empty() && p[0] == '/';
    if (absolute) p = p.substr(1);
    if (!absolute && scope_) return scope_->FindPath(p);
    size_t slash = p.find('/');
    std::string first = p.substr(0, slash);
    std::string rest = slash == std::string::npos ? "" : p.substr(slash + 1);
    for (Object* r : sceneRoots)
        if (r->Name() == first) {
            // If the rest is not found under this root the loop goes on, as another root may have
            // the same name.
            if (Object* o = rest.empty() ? r : r->FindPath(rest)) return o;
        }
    // Objects that survive loads can be named from any scene.
    if (Engine::Get().PersistentScene()) {
        if (Object* o = Engine::Get().PersistentScene()->FindPath(p)) return o;
    }
    return nullptr;
}

// Call it once all roots are built and listed in sceneRoots, while the objects are still alive:
// the saved work points into them. Each piece runs under the scope it was written in, and a
// failure is reported at the place noted by Defer.
void TreeBuilder::Finish() {
    for (auto& d : deferred_) {
        scope_ = d.scope;
        try {
            d.fn();
        } catch (const FieldError& e) {
            throw ContentError(d.file, d.jsonPath, e.what());
        }
    }
    deferred_.clear();
    scope_ = nullptr;
}

std::string ContentLibrary::ValidateAll() {
    // Starts the round over, even if an earlier one was stopped halfway or had finished.
    unchecked_.reset();
    std::string error;
    while (ValidateNext(error))
        if (!error.empty()) return error;
    return "";
}

// Checks one piece per call, so a caller can spread the work. True means a piece was checked, and
// error then tells whether it failed; false means none is left. The emptied list is kept, so
// further calls return false until ValidateAll resets it.
bool ContentLibrary::ValidateNext(std::string& error) {
    error.clear();
    if (!unchecked_) {
        // Templates and data first, in the folder's order; then the scenes of the build order.
        std::vector<std::string> pieces;
        std::error_code ec;
        for (const char* dir : {"templates", "data"}) {
            fs::path p = fs::path(root_) / dir;
            if (!fs::exists(p, ec)) continue;
            for (auto& entry : fs::directory_iterator(p, ec))
                if (entry.path().extension() == ".json")
                    pieces.push_back(std::string(dir) + "/" + entry.path().stem().string());
        }
        // A scene listed many times is built once: its content is the same each time.
        std::set<std::string> listed;
        // insert reports whether the name was new, so repeats are dropped while the first place in
        // the build order is kept.
        for (auto& name : buildOrder_)
            if (listed.insert(name).second) pieces.push_back("scenes/" + name);
        std::reverse(pieces.begin(), pieces.end());  // taken from the back
        unchecked_ = std::move(pieces);
    }
    if (unchecked_->empty()) return false;
    std::string piece = std::move(unchecked_->back());
    unchecked_->pop_back();
    // Split at the first slash, so a scene name may contain slashes: "scenes/a/b" gives kind
    // "scenes" and name "a/b".
    size_t slash = piece.find('/');
    std::string kind = piece.substr(0, slash), name = piece.substr(slash + 1);
    try {
        if (kind == "data") {
            // Reading is the full check here, because Asset converts the field values at once.
            Asset(name);
        } else if (kind == "templates") {
            auto desc = TemplateDesc(name);
            // Parsing alone leaves component values unchecked, so the template is really built.
            // The scratch scene is declared before the objects and therefore outlives them, as
            // they point to it.
            Scene scratch("validate", -1);
            TreeBuilder b(this, &scratch);
            auto obj = b.Build(*desc, nullptr);
            b.Finish();
        } else {
            auto desc = SceneDesc(name);
            Scene scratch(name, -1);
            TreeBuilder b(this, &scratch);
            std::vector<std::unique_ptr<Object>> roots;
            for (auto& c : desc->children) {
                roots.push_back(b.Build(c, nullptr));
                // Roots are listed as they are built and Finish waits for the last one, so
                // references between roots work in both directions.
                b.sceneRoots.push_back(roots.back().get());
            }
            b.Finish();
        }
    } catch (const ContentError& e) {
        error = e.what();
    } catch (const json::exception& e) {
        // A check above missed a shape; the content is still at fault, not the game.
        error = std::string("content: ") + e.what();
    }
    return true;
}

}  // namespace iron
