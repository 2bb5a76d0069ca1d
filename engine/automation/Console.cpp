#include "engine/automation/Console.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/Address.h"
#include "engine/Audio.h"
#include "engine/Device.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/Registry.h"
#include "engine/UI.h"
#include "engine/store/Prefs.h"

namespace iron {

std::function<std::string(const std::string&)> Console::prefKindOf;

namespace {

// The names a shortcut can listen to: one capital letter or digit, or a known key or button.
bool IsKeyName(const std::string& n) {
    if (n.size() == 1) return (n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9');
    static const char* const known[] = {"Space",      "Shift",       "Tab",       "MouseLeft",
                                        "MouseRight", "GamepadA",    "GamepadB",  "GamepadX",
                                        "GamepadY",   "GamepadLB",   "GamepadRB", "GamepadLT",
                                        "GamepadRT",  "GamepadStart"};
    for (const char* k : known)
        if (n == k) return true;
    return false;
}
std::map<std::string, Console::Handler>& Extra() {
    static std::map<std::string, Console::Handler> m;
    return m;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

std::string Err(const std::string& why) {
    return "error: " + why;
}

// Splits arguments: JSON strings and arrays stay whole, everything else splits on blanks.
std::vector<std::string> Tokenize(const std::string& s, std::string* error) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        size_t start = i;
        if (s[i] == '"') {
            ++i;
            while (i < s.size() && s[i] != '"') i += (s[i] == '\\') ? 2 : 1;
            if (i >= s.size()) {
                *error = "unterminated text";
                return {};
            }
            ++i;
        } else if (s[i] == '[' || s[i] == '{') {
            int depth = 0;
            bool inStr = false;
            for (; i < s.size(); ++i) {
                char c = s[i];
                if (inStr) {
                    if (c == '\\')
                        ++i;
                    else if (c == '"')
                        inStr = false;
                } else if (c == '"') {
                    inStr = true;
                } else if (c == '[' || c == '{') {
                    ++depth;
                } else if (c == ']' || c == '}') {
                    if (--depth == 0) {
                        ++i;
                        break;
                    }
                }
            }
            if (depth != 0) {
                *error = "unbalanced brackets";
                return {};
            }
        } else {
            while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        }
        out.push_back(s.substr(start, i - start));
    }
    return out;
}

// A console argument as JSON: numbers, true/false, JSON texts and arrays; anything else is an
// address, passed as a text that reference fields resolve.
json ArgToJson(const std::string& tok) {
    if (tok == "true") return true;
    if (tok == "false") return false;
    if (tok == "null") return nullptr;
    if (!tok.empty() && (tok[0] == '"' || tok[0] == '[' || tok[0] == '{' || tok[0] == '-' ||
                         std::isdigit(static_cast<unsigned char>(tok[0])))) {
        try {
            return json::parse(tok);
        } catch (...) {
        }
    }
    return tok;
}

struct Target {
    Component* component = nullptr;
    const ClassInfo* info = nullptr;
};

// "Class" or "Class@ADDR".
Target FindTarget(const std::string& what, std::string* error) {
    std::string cls = what, addr;
    size_t at = what.find('@');
    if (at != std::string::npos) {
        cls = what.substr(0, at);
        addr = what.substr(at + 1);
    }
    const ClassInfo* ci = Registry::Get().Find(cls);
    if (!ci) {
        *error = "unknown class " + cls;
        return {};
    }
    Component* c = nullptr;
    if (addr.empty()) {
        c = FindClassInstance(cls);
        if (!c) {
            *error = "no " + cls + " in the loaded scenes";
            return {};
        }
    } else {
        Object* o = ResolveAddress(addr, error);
        if (!o) return {};
        c = FindComponentOn(o, cls);
        if (!c) {
            *error = "no " + cls + " on " + addr;
            return {};
        }
    }
    return {c, Registry::Get().FindByType(std::type_index(typeid(*c)))};
}

json FieldsOf(Component* c) {
    json j = json::object();
    const ClassInfo* ci = Registry::Get().FindByType(std::type_index(typeid(*c)));
    if (!ci) return j;
    for (const FieldInfo* f : Registry::Get().AllFields(ci)) {
        const ClassInfo* owner = DeclaringClass(ci, f);
        j[f->name] = f->write(owner->castComponent(c));
    }
    return j;
}

template <class T>
T* Widget(Object* o) {
    return o ? o->GetComponent<T>() : nullptr;
}
}  // namespace

Console::Console() {
    runFrame = [this] { Engine::Get().RunFrame(frameSeconds); };
}

void Console::AddCommand(const std::string& name, Handler h) {
    Extra()[name] = std::move(h);
}

std::string Console::Execute(const std::string& raw) {
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') return "";
    Line l;
    size_t sp = line.find(' ');
    l.command = line.substr(0, sp);
    l.rest = sp == std::string::npos ? "" : Trim(line.substr(sp + 1));
    std::istringstream ws(l.rest);
    for (std::string w; ws >> w;) l.words.push_back(w);
    try {
        return Run(l);
    } catch (const std::exception& e) {
        return Err(e.what());
    }
}

std::string Console::Run(const Line& l) {
    Engine& e = Engine::Get();
    const auto& w = l.words;
    const std::string& c = l.command;
    auto need = [&](size_t n) {
        if (w.size() < n)
            throw std::runtime_error("usage: " + c + " needs " + std::to_string(n) +
                                     " argument(s)");
    };
    auto object = [&](const std::string& addr) {
        std::string err;
        Object* o = ResolveAddress(addr, &err);
        if (!o) throw std::runtime_error(err);
        return o;
    };

    if (c == "expect") {
        size_t eq = l.rest.rfind(" == ");
        if (eq == std::string::npos) return Err("usage: expect COMMAND ... == VALUE");
        std::string query = l.rest.substr(0, eq);
        std::string want = l.rest.substr(eq + 4);
        std::string got = Execute(query);
        if (got == want) return "ok";
        if (got.rfind("error: ", 0) == 0) return got;
        return "fail: got " + got;
    }
    if (c == "step") {
        long n = w.empty() ? 1 : std::stol(w[0]);
        if (n < 0) return Err("step needs a count of 0 or more");
        for (long i = 0; i < n && !e.QuitRequested(); ++i) runFrame();
        return "ok";
    }
    if (c == "wait") {
        need(1);
        double secs = std::stod(w[0]);
        double end = e.time.unscaledTime + secs - 1e-9;
        while (e.time.unscaledTime < end && !e.QuitRequested()) runFrame();
        return "ok";
    }
    if (c == "until") {
        need(2);
        if (w[1] != "active" && w[1] != "inactive")
            return Err("usage: until ADDR active|inactive [MAXSECONDS]");
        bool want = w[1] == "active";
        double maxSecs = w.size() > 2 ? std::stod(w[2]) : 30.0;
        double end = e.time.unscaledTime + maxSecs;
        auto state = [&] {
            Object* o = ResolveAddress(w[0], nullptr);
            return o && o->ActiveInHierarchy();
        };
        while (state() != want) {
            if (e.time.unscaledTime >= end || e.QuitRequested())
                return "fail: " + w[0] + " still " + (want ? "inactive" : "active") + " after " +
                       FormatNumber(maxSecs) + " s";
            runFrame();
        }
        return "ok";
    }
    if (c == "scene") {
        Scene* s = e.ActiveScene();
        return s->Name() + " " + std::to_string(s->BuildIndex());
    }
    if (c == "load") {
        need(1);
        bool ok;
        bool numeric = !w[0].empty() && std::all_of(w[0].begin(), w[0].end(), ::isdigit);
        ok = numeric ? e.LoadScene(std::stoi(w[0])) : e.LoadScene(w[0]);
        if (!ok) return Err("no scene " + w[0] + " in the build order");
        Scene* before = e.ActiveScene();
        for (int i = 0; i < 600 && e.ActiveScene() == before; ++i) runFrame();
        if (e.ActiveScene() == before) return Err("the scene did not load");
        return "ok";
    }
    if (c == "active" || c == "self") {
        need(1);
        Object* o = object(w[0]);
        return (c == "active" ? o->ActiveInHierarchy() : o->ActiveSelf()) ? "true" : "false";
    }
    if (c == "text") {
        need(1);
        Object* o = object(l.rest);
        if (auto* f = Widget<InputField>(o)) return json(f->text).dump();
        if (auto* t = Widget<Text>(o)) return json(t->text).dump();
        return Err("no text on " + l.rest);
    }
    if (c == "fill") {
        need(1);
        auto* img = Widget<Image>(object(w[0]));
        if (!img) return Err("no image on " + w[0]);
        return FormatFloat(img->FillAmount());
    }
    if (c == "sprite") {
        need(1);
        auto* img = Widget<Image>(object(w[0]));
        if (!img) return Err("no image on " + w[0]);
        return img->sprite;
    }
    if (c == "interactable") {
        need(1);
        auto* s = Widget<Selectable>(object(w[0]));
        if (!s) return Err("no control on " + w[0]);
        return s->interactable ? "true" : "false";
    }
    if (c == "tag") {
        need(1);
        return object(w[0])->Tag();
    }
    if (c == "position") {
        need(1);
        glm::vec3 p = object(w[0])->Position();
        return FormatFloat(p.x) + " " + FormatFloat(p.y) + " " + FormatFloat(p.z);
    }
    if (c == "click") {
        need(1);
        Object* o = object(l.rest);
        auto* b = Widget<Button>(o);
        if (!b) return Err("no button on " + l.rest);
        if (!o->ActiveInHierarchy()) return Err(l.rest + " is not active");
        if (!b->interactable) return Err(l.rest + " is not interactable");
        if (!b->Enabled()) return Err("the button on " + l.rest + " is disabled");
        b->Click();
        return "ok";
    }
    if (c == "toggle") {
        need(2);
        auto* t = Widget<Toggle>(object(w[0]));
        if (!t) return Err("no toggle on " + w[0]);
        if (w[1] != "on" && w[1] != "off") return Err("usage: toggle ADDR on|off");
        t->SetIsOnWithoutNotify(w[1] == "on");
        InvokeActions(t->onValueChanged, json(t->isOn));
        return "ok";
    }
    if (c == "slider") {
        need(2);
        auto* s = Widget<Slider>(object(w[0]));
        if (!s) return Err("no slider on " + w[0]);
        s->SetValueWithoutNotify(std::stof(w[1]));
        InvokeActions(s->onValueChanged, json(s->value));
        return "ok";
    }
    if (c == "type") {
        need(1);
        size_t sp = l.rest.find(' ');
        std::string addr = l.rest.substr(0, sp);
        std::string text = sp == std::string::npos ? "" : l.rest.substr(sp + 1);
        auto* f = Widget<InputField>(object(addr));
        if (!f) return Err("no input field on " + addr);
        f->SetText(text);
        return "ok";
    }
    if (c == "key") {
        need(1);
        if (w[0] == "back")
            Input::PressKey(Key::Back);
        else if (w[0] == "space")
            Input::PressKey(Key::Space);
        else if (IsKeyName(w[0]))
            Input::PressKey(w[0]);
        else
            return Err(
                "usage: key back|space|NAME (a letter, a digit, Space, Shift, Tab, "
                "MouseLeft, MouseRight, GamepadA...)");
        return "ok";
    }
    if (c == "axis") {
        need(2);
        // Axis names may hold spaces ("Mouse X"): the value is the last word.
        std::string name = w[0];
        for (size_t i = 1; i + 1 < w.size(); ++i) name += " " + w[i];
        Input::SetAxis(name, std::stof(w.back()));
        return "ok";
    }
    if (c == "call") {
        need(2);
        std::string err;
        Target t = FindTarget(w[0], &err);
        if (!t.component) return Err(err);
        size_t opStart = l.rest.find(w[1], w[0].size());
        std::string argText = l.rest.substr(opStart + w[1].size());
        auto toks = Tokenize(argText, &err);
        if (!err.empty()) return Err(err);
        std::vector<json> args;
        for (auto& tok : toks) args.push_back(ArgToJson(tok));
        const OperationInfo* op =
            Registry::Get().FindOperation(t.info, w[1], static_cast<int>(args.size()));
        if (!op)
            return Err(t.info->name + " has no operation " + w[1] + " taking " +
                       std::to_string(args.size()) + " argument(s)");
        LiveContext ctx;
        try {
            op->invoke(DeclaringClass(t.info, op)->castComponent(t.component), args, ctx);
        } catch (const FieldError& fe) {
            return Err(fe.what());
        }
        return "ok";
    }
    if (c == "get") {
        need(1);
        const std::string& query = w[0];
        size_t statics = query.find("::");
        if (statics != std::string::npos) {
            const ClassInfo* ci = Registry::Get().Find(query.substr(0, statics));
            if (!ci) return Err("unknown class " + query.substr(0, statics));
            const StaticInfo* s = ci->Static(query.substr(statics + 2));
            if (!s) return Err("no static " + query.substr(statics + 2) + " on " + ci->name);
            return s->write().dump();
        }
        size_t dot = query.rfind('.');
        if (dot == std::string::npos) return Err("usage: get Class[@ADDR].field");
        std::string err;
        Target t = FindTarget(query.substr(0, dot), &err);
        if (!t.component) return Err(err);
        std::string field = query.substr(dot + 1);
        if (field == "enabled") return t.component->Enabled() ? "true" : "false";
        const FieldInfo* f = Registry::Get().FindField(t.info, field);
        if (!f) return Err("no field " + field + " on " + t.info->name);
        return f->write(DeclaringClass(t.info, f)->castComponent(t.component)).dump();
    }
    if (c == "inspect") {
        need(1);
        Object* o = object(l.rest);
        json j = {{"name", o->Name()},       {"path", o->Path()},
                  {"tag", o->Tag()},         {"active", o->ActiveInHierarchy()},
                  {"self", o->ActiveSelf()}, {"position", Codec<glm::vec3>::Write(o->Position())}};
        json children = json::array();
        for (auto& ch : o->Children()) children.push_back(ch->Name());
        j["children"] = children;
        json comps = json::array();
        for (auto& comp : o->Components()) {
            json cj = {{"class", comp->ClassName()}, {"enabled", comp->Enabled()}};
            cj["fields"] = FieldsOf(comp.get());
            comps.push_back(cj);
        }
        j["components"] = comps;
        return j.dump();
    }
    if (c == "pref") {
        need(1);
        const std::string& sub = w[0];
        if (sub == "keys") {
            std::string out;
            for (auto& k : Prefs::Keys()) out += (out.empty() ? "" : " ") + k;
            return out;
        }
        need(2);
        const std::string& key = w[1];
        if (sub == "get") {
            auto kind = Prefs::KindOf(key);
            if (kind == ValueKind::Int) return json(Prefs::GetInt(key)).dump();
            if (kind == ValueKind::Float)
                return json(Codec<float>::Write(Prefs::GetFloat(key))).dump();
            if (kind == ValueKind::Text) return json(Prefs::GetString(key)).dump();
            std::string k = prefKindOf ? prefKindOf(key) : "";
            if (k == "float") return "0.0";
            if (k == "text") return "\"\"";
            return "0";
        }
        if (sub == "raw") {
            auto kind = Prefs::KindOf(key);
            if (!kind) return "absent";
            if (*kind == ValueKind::Int) return "int " + std::to_string(Prefs::GetInt(key));
            if (*kind == ValueKind::Float) return "float " + FormatFloat(Prefs::GetFloat(key));
            return "text " + json(Prefs::GetString(key)).dump();
        }
        if (sub == "set") {
            need(4);
            size_t kindPos = l.rest.find(w[2], l.rest.find(key) + key.size());
            std::string value = Trim(l.rest.substr(kindPos + w[2].size()));
            if (w[2] == "int") {
                size_t used = 0;
                long long v = std::stoll(value, &used);
                if (used != value.size() || v < INT32_MIN || v > INT32_MAX)
                    return Err("not a 32-bit integer: " + value);
                Prefs::SetInt(key, static_cast<int>(v));
            } else if (w[2] == "float") {
                Prefs::SetFloat(key, std::stof(value));
            } else if (w[2] == "text") {
                // A JSON text keeps blanks and escapes; anything else is taken as written.
                std::string text = value;
                if (!value.empty() && value[0] == '"') {
                    try {
                        text = json::parse(value).get<std::string>();
                    } catch (...) {
                    }
                }
                Prefs::SetString(key, text);
            } else {
                return Err("usage: pref set KEY int|float|text VALUE");
            }
            return "ok";
        }
        return Err("usage: pref get|raw|set|keys");
    }
    if (c == "timescale") return FormatFloat(e.time.timeScale);
    if (c == "trigger" || c == "collide") {
        need(2);
        Object* a = object(w[0]);
        Object* b = object(w[1]);
        auto* ca = a->GetComponent<Collider>();
        auto* cb = b->GetComponent<Collider>();
        if (!ca) return Err("no collider on " + w[0]);
        if (!cb) return Err("no collider on " + w[1]);
        if (c == "trigger")
            e.ForceTrigger(ca, cb);
        else
            e.ForceCollision(ca, cb);
        return "ok";
    }
    if (c == "log") return json(Log::TakeNew()).dump();
    if (c == "opened") return json(Device::TakeOpened()).dump();
    if (c == "vibrations") return std::to_string(Device::Vibrations());
    if (c == "sound") {
        need(1);
        auto* s = Widget<AudioSource>(object(l.rest));
        if (!s) return Err("no sound source on " + l.rest);
        return json{{"last", s->lastClip.empty() ? json(nullptr) : json(s->lastClip)},
                    {"plays", s->plays}}
            .dump();
    }
    if (c == "quit") {
        quit_ = true;
        return "ok";
    }
    auto it = Extra().find(c);
    if (it != Extra().end()) return it->second(l);
    return Err("unknown command " + c);
}

}  // namespace iron
