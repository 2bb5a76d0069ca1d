// Index of this file:
//   helpers                Trim, Err, number and time arguments, Tokenize, ArgToJson,
//                          FindTarget ("Class" or "Class@ADDR"), FieldsOf
//   command handlers       one function per command (scene, active, text, click, toggle,
//                          slide, type, key, axis, call, get, inspect, pref, ...)
//   Console()              the table of commands with their usage lines
//   Execute / Run / Help   reading one line and answering it from the table
//   frame-stepping         expect, step, wait, until, load

#include "engine/automation/Console.h"

#include <cmath>
#include <cstdio>
#include <limits>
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

// Optional hook that names the kind ("float", "text", anything else meaning an integer) of a
// preference key with nothing stored, so that pref get can answer with a fitting default. Left
// empty, such a key reads as 0.
std::function<std::string(const std::string&)> Console::prefKindOf;

namespace {
// Holds the commands added with AddCommand, shared by every Console because they live outside the
// object. A function-local static is built on first use, so a static initializer elsewhere can
// register a command before main runs.
std::map<std::string, Console::Command>& Extra() {
    static std::map<std::string, Console::Command> m;
    return m;
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Expect recognises a failed command by this exact prefix, so the two must change together.
std::string Err(const std::string& why) {
    return "error: " + why;
}

// What the store or a label holds may come from outside (an older build, a hand-edited save):
// a byte that is not UTF-8 becomes U+FFFD in the answer rather than an error about JSON.
constexpr json::error_handler_t kInvalidUtf8 = json::error_handler_t::replace;

// Arguments are read whole: "1e3" is not a count of frames, "5abc" not five seconds, and a
// time that never ends (inf, nan) or runs for days is refused rather than hanging the run.
constexpr double kMaxSeconds = 3600.0;
constexpr long kMaxFrames = 100000;

// Parses the whole of TEXT or throws; WHAT opens the message, which Execute turns into an error
// answer. std::stod stops at the first character it cannot use, so "5abc" yields 5 with only 1 of
// 4 characters used and is refused, while "1e3" passes as 1000.
double Number(const std::string& text, const std::string& what) {
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // std::stod accepts "inf" and "nan", hence the finite test; an overflow such as "1e999" throws
    // and arrives here with used at 0.
    if (used == 0 || used != text.size() || !std::isfinite(v))
        throw std::runtime_error(what + " must be a finite number, not " + text);
    return v;
}

double Seconds(const std::string& text) {
    double v = Number(text, "a time in seconds");
    // Both ends of the range are allowed. NaN would slip through these comparisons, but Number has
    // already refused it.
    if (v < 0 || v > kMaxSeconds)
        throw std::runtime_error("a time in seconds must lie between 0 and " +
                                 FormatNumber(kMaxSeconds) + ", not " + text);
    return v;
}

// Splits arguments: JSON strings and arrays stay whole, everything else splits on blanks.
std::vector<std::string> Tokenize(const std::string& s, std::string* error) {
    // Tokens keep their quotes and brackets for ArgToJson to parse: [1, 2] "a b" hero gives three
    // tokens. The error text is written only on failure and its pointer must not be null, so a
    // caller passes an empty string and tests it afterwards.
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        if (i >= s.size()) break;
        size_t start = i;
        if (s[i] == '"') {
            ++i;
            while (i < s.size() && s[i] != '"') i += (s[i] == '\\') ? 2 : 1;
            // A backslash skips the character after it, so an escaped quote does not end the text.
            // As the last character it carries i past the end, which counts as unterminated here.
            if (i >= s.size()) {
                *error = "unterminated text";
                return {};
            }
            ++i;
        } else if (s[i] == '[' || s[i] == '{') {
            // Depth counts both kinds of bracket together, so a mismatched pair such as [} passes
            // here as one token. The inStr flag keeps brackets inside texts out of the count:
            // ["]"] closes at its last character.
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
                        // The break skips the loop's own increment, so the closing bracket is
                        // stepped over here to stay in the token.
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
            // Text that starts like JSON but is not, such as 3rdDoor, throws here and is passed on
            // unchanged as a string.
            return json::parse(tok);
        } catch (...) {
        }
    }
    return tok;
}

// Pairs a component with the registry's description of its runtime class. A failed lookup leaves
// component null, which callers test before using info.
struct Target {
    Component* component = nullptr;
    const ClassInfo* info = nullptr;
};

// "Class" or "Class@ADDR".
Target FindTarget(const std::string& what, std::string* error) {
    // Only the first @ splits, and an empty address ("Class@") is treated like a plain class name.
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
    // typeid on the object gives its most derived type, so a request by base class name still
    // looks up fields and operations from the actual class.
    return {c, Registry::Get().FindByType(std::type_index(typeid(*c)))};
}

json FieldsOf(Component* c) {
    json j = json::object();
    // Looked up by runtime type; an unregistered class gives an empty object rather than an error,
    // so Inspect can still list the other components.
    const ClassInfo* ci = Registry::Get().FindByType(std::type_index(typeid(*c)));
    if (!ci) return j;
    for (const FieldInfo* f : Registry::Get().AllFields(ci)) {
        j[f->name] = ReadField(c, ci, f);
    }
    return j;
}

// Null for a missing object as well as for a missing component, so a handler needs only one test.
template <class T>
T* Widget(Object* o) {
    return o ? o->GetComponent<T>() : nullptr;
}

// The rest of a handler's helpers: an argument count, an address that must resolve.
void Need(const Console::Line& l, size_t n) {
    // Throws rather than returns, so a handler can index words right after the call; Execute turns
    // the exception into the answer.
    if (l.words.size() < n)
        throw std::runtime_error("usage: " + l.command + " needs " + std::to_string(n) +
                                 " argument(s)");
}

// Never returns null: an address that does not resolve throws with the resolver's own message.
Object* ObjectAt(const std::string& addr) {
    std::string err;
    Object* o = ResolveAddress(addr, &err);
    if (!o) throw std::runtime_error(err);
    return o;
}

std::string Bool(bool b) {
    return b ? "true" : "false";
}

std::string SceneName(const Console::Line&) {
    Scene* s = Engine::Get().ActiveScene();
    return s->Name() + " " + std::to_string(s->BuildIndex());
}

std::string Active(const Console::Line& l) {
    Need(l, 1);
    Object* o = ObjectAt(l.words[0]);
    // Serves both active and self, told apart by the command word, so renaming either in the
    // command table needs a change here too.
    return Bool(l.command == "active" ? o->ActiveInHierarchy() : o->ActiveSelf());
}

std::string TextOf(const Console::Line& l) {
    Need(l, 1);
    // The address is the whole rest of the line, so it may contain blanks, unlike in the handlers
    // that read words[0].
    Object* o = ObjectAt(l.rest);
    // An input field is tried before a plain text, so an object with both answers with the field's
    // content. The answer is a JSON text, which keeps quotes, line breaks and blanks at either end
    // visible.
    if (auto* f = Widget<InputField>(o)) return json(f->text).dump(-1, ' ', false, kInvalidUtf8);
    if (auto* t = Widget<Text>(o)) return json(t->text).dump(-1, ' ', false, kInvalidUtf8);
    return Err("no text on " + l.rest);
}

std::string Fill(const Console::Line& l) {
    Need(l, 1);
    auto* img = Widget<Image>(ObjectAt(l.words[0]));
    if (!img) return Err("no image on " + l.words[0]);
    return FormatFloat(img->FillAmount());
}

std::string SpriteOf(const Console::Line& l) {
    Need(l, 1);
    auto* img = Widget<Image>(ObjectAt(l.words[0]));
    if (!img) return Err("no image on " + l.words[0]);
    return img->sprite;
}

std::string Interactable(const Console::Line& l) {
    Need(l, 1);
    auto* s = Widget<Selectable>(ObjectAt(l.words[0]));
    if (!s) return Err("no control on " + l.words[0]);
    // Reports the flag alone, not whether the object is active or the control enabled.
    return Bool(s->interactable);
}

std::string TagOf(const Console::Line& l) {
    Need(l, 1);
    return ObjectAt(l.words[0])->Tag();
}

std::string PositionOf(const Console::Line& l) {
    Need(l, 1);
    glm::vec3 p = ObjectAt(l.words[0])->Position();
    return FormatFloat(p.x) + " " + FormatFloat(p.y) + " " + FormatFloat(p.z);
}

std::string Click(const Console::Line& l) {
    Need(l, 1);
    Object* o = ObjectAt(l.rest);
    auto* b = Widget<Button>(o);
    if (!b) return Err("no button on " + l.rest);
    // These tests take CanBePressed apart so that the answer can name the reason, where
    // Button::Click would only return false.
    if (!o->ActiveInHierarchy()) return Err(l.rest + " is not active");
    if (!b->interactable) return Err(l.rest + " is not interactable");
    if (!b->Enabled()) return Err("the button on " + l.rest + " is disabled");
    b->Click();
    return "ok";
}

std::string ToggleTo(const Console::Line& l) {
    Need(l, 2);
    auto* t = Widget<Toggle>(ObjectAt(l.words[0]));
    if (!t) return Err("no toggle on " + l.words[0]);
    if (l.words[1] != "on" && l.words[1] != "off") return Err("usage: toggle ADDR on|off");
    // Stores quietly and then fires the event by hand, so the actions run even when the toggle
    // already had this state; SetIsOn would return early.
    t->SetIsOnWithoutNotify(l.words[1] == "on");
    InvokeActions(t->onValueChanged, json(t->isOn));
    return "ok";
}

std::string SlideTo(const Console::Line& l) {
    Need(l, 2);
    auto* s = Widget<Slider>(ObjectAt(l.words[0]));
    if (!s) return Err("no slider on " + l.words[0]);
    // The event fires even without a change, as for toggles, and carries the stored value: 5 on a
    // slider from 0 to 1 sends 1.
    s->SetValueWithoutNotify(static_cast<float>(Number(l.words[1], "a slider value")));
    InvokeActions(s->onValueChanged, json(s->value));
    return "ok";
}

std::string TypeInto(const Console::Line& l) {
    Need(l, 1);
    // Only the first blank separates the address from the text, so the address cannot contain one
    // while the text keeps its inner blanks. Execute has trimmed the end of the line, and a
    // missing text empties the field.
    size_t sp = l.rest.find(' ');
    std::string addr = l.rest.substr(0, sp);
    std::string text = sp == std::string::npos ? "" : l.rest.substr(sp + 1);
    auto* f = Widget<InputField>(ObjectAt(addr));
    if (!f) return Err("no input field on " + addr);
    f->SetText(text);
    return "ok";
}

// The names a shortcut can listen to: one capital letter or digit, or a known key or button.
bool IsKeyName(const std::string& n) {
    // Names are case-sensitive: "a" is refused, and the lower-case "space" is handled by PressKey
    // before it asks here.
    if (n.size() == 1) return (n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9');
    static const char* const known[] = {"Space",      "Shift",        "Tab",       "MouseLeft",
                                        "MouseRight", "GamepadA",     "GamepadB",  "GamepadX",
                                        "GamepadY",   "GamepadLB",    "GamepadRB", "GamepadLT",
                                        "GamepadRT",  "GamepadStart", "GamepadRS"};
    for (const char* k : known)
        if (n == k) return true;
    return false;
}

std::string PressKey(const Console::Line& l) {
    Need(l, 1);
    // The words back and space go to the overload that takes a Key, other names to the one that
    // takes text, so "space" and "Space" arrive by different routes.
    if (l.words[0] == "back")
        Input::PressKey(Key::Back);
    else if (l.words[0] == "space")
        Input::PressKey(Key::Space);
    else if (IsKeyName(l.words[0]))
        Input::PressKey(l.words[0]);
    else
        return Err(
            "usage: key back|space|NAME (a letter, a digit, Space, Shift, Tab, MouseLeft, "
            "MouseRight, GamepadA...)");
    return "ok";
}

std::string HoldAxis(const Console::Line& l) {
    static const char* const kAxes[] = {"Horizontal", "Vertical", "Mouse X", "Mouse Y",
                                        "Mouse ScrollWheel"};
    auto isAxis = [](const std::string& name) {
        for (const char* axis : kAxes)
            if (name == axis) return true;
        return false;
    };
    // A name with a blank and no value ("axis Mouse X") is not the axis "Mouse" held at X.
    if (isAxis(Trim(l.rest)))
        return Err("axis " + Trim(l.rest) + " needs a value: axis NAME VALUE");
    Need(l, 2);
    // Axis names have blanks ("Mouse X"): the value is the last word, the name all before it.
    size_t cut = l.rest.find_last_of(" \t");
    // For "Mouse X 0.5" the cut falls after the X, leaving the name "Mouse X" and the value 0.5.
    std::string name = Trim(l.rest.substr(0, cut));
    float value = static_cast<float>(Number(l.words.back(), "an axis value"));
    bool known = isAxis(name);
    if (!known)
        return Err("no axis " + name +
                   "; axes: Horizontal, Vertical, Mouse X, Mouse Y, Mouse ScrollWheel");
    Input::SetAxis(name, value);
    return "ok";
}

std::string CallOperation(const Console::Line& l) {
    Need(l, 2);
    const auto& w = l.words;
    std::string err;
    Target t = FindTarget(w[0], &err);
    if (!t.component) return Err(err);
    // Finds the operation in the raw line, starting behind the class so that a match inside the
    // class word is passed over. The arguments must come from the raw line because words has split
    // quoted texts at their blanks. In Door Open "a b" the operation starts at 5 and its arguments
    // are cut from 9.
    size_t opStart = l.rest.find(w[1], w[0].size());
    std::string argText = l.rest.substr(opStart + w[1].size());
    auto toks = Tokenize(argText, &err);
    if (!err.empty()) return Err(err);
    std::vector<json> args;
    for (auto& tok : toks) args.push_back(ArgToJson(tok));
    // The argument count takes part in the lookup, so the arguments have to be split first.
    const OperationInfo* op =
        Registry::Get().FindOperation(t.info, w[1], static_cast<int>(args.size()));
    if (!op)
        return Err(t.info->name + " has no operation " + w[1] + " taking " +
                   std::to_string(args.size()) + " argument(s)");
    LiveContext ctx;
    try {
        CallOperationOn(t.component, t.info, op, args, ctx);
    } catch (const FieldError& fe) {
        return Err(fe.what());
    }
    return "ok";
}

std::string GetField(const Console::Line& l) {
    Need(l, 1);
    const std::string& query = l.words[0];
    // Tested before the dot form, because a static is read through its class and needs no live
    // component.
    size_t statics = query.find("::");
    if (statics != std::string::npos) {
        if (statics == 0) return Err("get needs a class name before ::, as in get Class::static");
        const ClassInfo* ci = Registry::Get().Find(query.substr(0, statics));
        if (!ci) return Err("unknown class " + query.substr(0, statics));
        const StaticInfo* s = ci->Static(query.substr(statics + 2));
        if (!s) return Err("no static " + query.substr(statics + 2) + " on " + ci->name);
        return s->write().dump(-1, ' ', false, kInvalidUtf8);
    }
    size_t dot = query.rfind('.');
    if (dot == std::string::npos) return Err("usage: get Class[@ADDR].field");
    std::string err;
    Target t = FindTarget(query.substr(0, dot), &err);
    if (!t.component) return Err(err);
    std::string field = query.substr(dot + 1);
    // Answered from the component's own state, without asking the registry for a field.
    if (field == "enabled") return Bool(t.component->Enabled());
    const FieldInfo* f = Registry::Get().FindField(t.info, field);
    if (!f) return Err("no field " + field + " on " + t.info->name);
    return ReadField(t.component, t.info, f).dump(-1, ' ', false, kInvalidUtf8);
}

std::string Inspect(const Console::Line& l) {
    Need(l, 1);
    Object* o = ObjectAt(l.rest);
    json j = {{"name", o->Name()},       {"path", o->Path()},
              {"tag", o->Tag()},         {"active", o->ActiveInHierarchy()},
              {"self", o->ActiveSelf()}, {"position", Codec<glm::vec3>::Write(o->Position())}};
    // Children are listed by name and one level deep, so the answer does not grow with the whole
    // subtree.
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
    return j.dump(-1, ' ', false, kInvalidUtf8);
}

std::string Pref(const Console::Line& l) {
    Need(l, 1);
    const auto& w = l.words;
    const std::string& sub = w[0];
    if (sub == "keys") {
        std::string out;
        for (auto& k : Prefs::Keys()) out += (out.empty() ? "" : " ") + k;
        return out;
    }
    Need(l, 2);
    const std::string& key = w[1];
    if (sub == "get") {
        // For an absent key the optional is empty and equals none of the kinds, so all three tests
        // fail and control reaches the defaults below.
        auto kind = Prefs::KindOf(key);
        if (kind == ValueKind::Int)
            return json(Prefs::GetInt(key)).dump(-1, ' ', false, kInvalidUtf8);
        if (kind == ValueKind::Float)
            return json(Codec<float>::Write(Prefs::GetFloat(key)))
                .dump(-1, ' ', false, kInvalidUtf8);
        if (kind == ValueKind::Text)
            return json(Prefs::GetString(key)).dump(-1, ' ', false, kInvalidUtf8);
        // Nothing is stored under the key: the answer is a zero or an empty text, by the kind the
        // hook declares. Without a hook, or for any other kind, it is the integer 0.
        std::string k = Console::prefKindOf ? Console::prefKindOf(key) : "";
        if (k == "float") return "0.0";
        if (k == "text") return "\"\"";
        return "0";
    }
    if (sub == "raw") {
        auto kind = Prefs::KindOf(key);
        // Unlike get, raw tells an absent key from one that stores a zero, and it puts the stored
        // kind in front of the value.
        if (!kind) return "absent";
        if (*kind == ValueKind::Int) return "int " + std::to_string(Prefs::GetInt(key));
        if (*kind == ValueKind::Float) return "float " + FormatFloat(Prefs::GetFloat(key));
        return "text " + json(Prefs::GetString(key)).dump(-1, ' ', false, kInvalidUtf8);
    }
    if (sub == "set") {
        // A missing value fails this count, so an empty text has to be written as "".
        Need(l, 4);
        // The value is cut from the raw line to keep its inner blanks. The search for the kind
        // starts behind the key because a key may contain it: in "set points int 5" the key ends
        // at 10, so the match is the int at 11, not the one inside points.
        size_t kindPos = l.rest.find(w[2], l.rest.find(key) + key.size());
        std::string value = Trim(l.rest.substr(kindPos + w[2].size()));
        bool saved = false;
        if (w[2] == "int") {
            size_t used = 0;
            // Parsed wider than it is stored, so that 2147483648 is seen and refused instead of
            // wrapping.
            long long v = 0;
            try {
                v = std::stoll(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != value.size() || v < INT32_MIN || v > INT32_MAX)
                return Err("not a 32-bit integer: " + value);
            saved = Prefs::SetInt(key, static_cast<int>(v));
        } else if (w[2] == "float") {
            // Read as a double, so that a value beyond a float's range is refused by name
            // instead of overflowing on the way.
            double v = Number(value, "a float value");
            if (std::fabs(v) > std::numeric_limits<float>::max())
                return Err("a float value must lie within a float's range (about 3.4e38), not " +
                           value);
            saved = Prefs::SetFloat(key, static_cast<float>(v));
        } else if (w[2] == "text") {
            // A JSON text keeps blanks and escapes; anything else is taken as written.
            std::string text = value;
            if (!value.empty() && value[0] == '"') {
                try {
                    // Malformed JSON throws before the assignment, so the text stays as written,
                    // its opening quote included.
                    text = json::parse(value).get<std::string>();
                } catch (...) {
                }
            }
            saved = Prefs::SetString(key, text);
        } else {
            return Err("usage: pref set KEY int|float|text VALUE");
        }
        if (!saved) return Err("the store did not keep " + key + " (see log)");
        return "ok";
    }
    return Err("usage: pref get|raw|set|keys");
}

std::string TimeScale(const Console::Line&) {
    return FormatFloat(Engine::Get().time.timeScale);
}

std::string Touch(const Console::Line& l) {
    // One handler for trigger and collide: both need a collider on each object, and only the
    // command word decides which engine call is made.
    Need(l, 2);
    Object* a = ObjectAt(l.words[0]);
    Object* b = ObjectAt(l.words[1]);
    auto* ca = a->GetComponent<Collider>();
    auto* cb = b->GetComponent<Collider>();
    if (!ca) return Err("no collider on " + l.words[0]);
    if (!cb) return Err("no collider on " + l.words[1]);
    if (l.command == "trigger")
        Engine::Get().ForceTrigger(ca, cb);
    else
        Engine::Get().ForceCollision(ca, cb);
    return "ok";
}

std::string LogLines(const Console::Line&) {
    return json(Log::TakeNew()).dump(-1, ' ', false, kInvalidUtf8);
}

std::string Opened(const Console::Line&) {
    return json(Device::TakeOpened()).dump(-1, ' ', false, kInvalidUtf8);
}

std::string Vibrations(const Console::Line&) {
    return std::to_string(Device::Vibrations());
}

std::string SoundOf(const Console::Line& l) {
    Need(l, 1);
    auto* s = Widget<AudioSource>(ObjectAt(l.rest));
    if (!s) return Err("no sound source on " + l.rest);
    // A source with no last clip answers null rather than an empty text.
    return json{{"last", s->lastClip.empty() ? json(nullptr) : json(s->lastClip)},
                {"plays", s->plays}}
        .dump(-1, ' ', false, kInvalidUtf8);
}
}  // namespace

Console::Console() {
    // Step, Wait, Until and Load advance the game only through runFrame. The lambda reads
    // frameSeconds at each call, so a later change takes effect. It captures this, as several
    // commands below do, which ties them to this object's address.
    runFrame = [this] { Engine::Get().RunFrame(frameSeconds); };
    // The commands that need this console (its frames, its quit flag, its own Execute) bind it;
    // the rest are plain functions of the line.
    const std::pair<const char*, Command> builtIns[] = {
        {"active", {"active ADDR", Active}},
        {"axis", {"axis NAME VALUE", HoldAxis}},
        {"call", {"call Class[@ADDR] Operation [ARG...]", CallOperation}},
        {"click", {"click ADDR", Click}},
        {"collide", {"collide ADDR OBJECT_ADDR", Touch}},
        {"expect", {"expect COMMAND ... == VALUE", [this](const Line& l) { return Expect(l); }}},
        {"fill", {"fill ADDR", Fill}},
        {"get", {"get Class[@ADDR].field | get Class::static", GetField}},
        {"help", {"help", [this](const Line&) { return Help(); }}},
        {"inspect", {"inspect ADDR", Inspect}},
        {"interactable", {"interactable ADDR", Interactable}},
        {"key", {"key back|space|NAME", PressKey}},
        {"load", {"load NAME|INDEX", [this](const Line& l) { return Load(l); }}},
        {"log", {"log", LogLines}},
        {"opened", {"opened", Opened}},
        {"position", {"position ADDR", PositionOf}},
        {"pref", {"pref get|raw KEY | pref set KEY int|float|text VALUE | pref keys", Pref}},
        {"quit",
         {"quit",
          [this](const Line&) {
              // Raises this console's own flag; the frame loops test the engine's QuitRequested
              // instead.
              quit_ = true;
              return std::string("ok");
          }}},
        {"scene", {"scene", SceneName}},
        {"self", {"self ADDR", Active}},
        {"slider", {"slider ADDR VALUE", SlideTo}},
        {"sound", {"sound ADDR", SoundOf}},
        {"sprite", {"sprite ADDR", SpriteOf}},
        {"step", {"step [N]", [this](const Line& l) { return Step(l); }}},
        {"tag", {"tag ADDR", TagOf}},
        {"text", {"text ADDR", TextOf}},
        {"timescale", {"timescale", TimeScale}},
        {"toggle", {"toggle ADDR on|off", ToggleTo}},
        {"trigger", {"trigger VOLUME_ADDR OBJECT_ADDR", Touch}},
        {"type", {"type ADDR TEXT", TypeInto}},
        {"until",
         {"until ADDR active|inactive [MAXSECONDS]", [this](const Line& l) { return Until(l); }}},
        {"vibrations", {"vibrations", Vibrations}},
        {"wait", {"wait SECONDS", [this](const Line& l) { return Wait(l); }}},
    };
    for (const auto& [name, command] : builtIns) commands_.emplace(name, command);
}

void Console::AddCommand(const std::string& name, Handler h, const std::string& usage) {
    // Replaces an earlier added command of the same name, while a built-in of that name still wins
    // in Find. Without a usage text, Help lists the bare name.
    Extra()[name] = Command{usage.empty() ? name : usage, std::move(h)};
}

std::string Console::Execute(const std::string& raw) {
    std::string line = Trim(raw);
    // Blank lines and # comments run nothing and answer with an empty text.
    if (line.empty() || line[0] == '#') return "";
    Line l;
    // Handlers get two views of the arguments: rest as written, for texts with blanks, and words
    // split on whitespace. "pref set K text a b" gives the rest "set K text a b" and five words.
    size_t sp = line.find(' ');
    l.command = line.substr(0, sp);
    l.rest = sp == std::string::npos ? "" : Trim(line.substr(sp + 1));
    std::istringstream ws(l.rest);
    for (std::string w; ws >> w;) l.words.push_back(w);
    try {
        // A handler reports failure by returning Err or by throwing a standard exception; both
        // reach the caller as an "error: " answer.
        return Run(l);
    } catch (const std::exception& e) {
        return Err(e.what());
    }
}

const Console::Command* Console::Find(const std::string& name) const {
    auto own = commands_.find(name);
    // The pointer leads into a std::map, whose entries do not move when others are inserted, so a
    // running command may add commands under other names.
    if (own != commands_.end()) return &own->second;
    auto added = Extra().find(name);
    if (added != Extra().end()) return &added->second;
    return nullptr;
}

std::string Console::Run(const Line& l) {
    const Command* command = Find(l.command);
    if (!command) return Err("unknown command " + l.command);
    return command->run(l);
}

std::string Console::Help() const {
    // Built-in commands win over added ones of the same name, as Find does.
    std::map<std::string, std::string> usages;
    for (const auto& [name, command] : Extra()) usages[name] = command.usage;
    for (const auto& [name, command] : commands_) usages[name] = command.usage;
    json list = json::array();
    for (const auto& [name, usage] : usages) list.push_back(usage);
    return list.dump(-1, ' ', false, kInvalidUtf8);
}

std::string Console::Expect(const Line& l) {
    // The last separator is taken so that one expect can wrap another: the rest "expect scene == A
    // 0 == ok" splits into the query "expect scene == A 0" and the wanted answer ok. The wanted
    // value itself therefore cannot contain " == ".
    size_t eq = l.rest.rfind(" == ");
    if (eq == std::string::npos) return Err("usage: expect COMMAND ... == VALUE");
    // An expect of an expect is legal but never useful beyond a level or two; unbounded, a long
    // line of them would overflow the stack.
    if (expectDepth_ >= kMaxExpectDepth)
        return Err("expect is nested more than " + std::to_string(kMaxExpectDepth) + " deep");
    std::string query = l.rest.substr(0, eq);
    std::string want = l.rest.substr(eq + 4);
    ++expectDepth_;
    std::string got;
    try {
        // Execute turns standard exceptions into answers; the catch below restores the depth for
        // anything else, or later expects would start with a count too high.
        got = Execute(query);
    } catch (...) {
        --expectDepth_;
        throw;
    }
    --expectDepth_;
    // Equality is tested before the error prefix, so a script can expect an error. An error that
    // was not wanted is passed on as it is, not reported as a mismatch.
    if (got == want) return "ok";
    if (got.rfind("error: ", 0) == 0) return got;
    return "fail: got " + got;
}

std::string Console::Step(const Line& l) {
    Engine& e = Engine::Get();
    long n = 1;
    if (!l.words.empty()) {
        const std::string& count = l.words[0];
        // Only digits are taken, so signs, points and exponents are refused. Nine of them make at
        // most 999999999, which std::stol can hold even where long has 32 bits. Anything else
        // becomes -1 and lands in the range error below.
        bool digits = !count.empty() && count.size() <= 9 &&
                      std::all_of(count.begin(), count.end(), ::isdigit);
        n = digits ? std::stol(count) : -1;
        if (n < 0 || n > kMaxFrames)
            return Err("step needs a whole count of frames from 0 to " +
                       std::to_string(kMaxFrames) + ", not " + count);
    }
    // A quit request ends the loop early and still answers ok; step 0 runs no frame.
    for (long i = 0; i < n && !e.QuitRequested(); ++i) runFrame();
    return "ok";
}

std::string Console::Wait(const Line& l) {
    Need(l, 1);
    Engine& e = Engine::Get();
    double secs = Seconds(l.words[0]);
    // Frame times add up with rounding: ten steps of 0.1 make 0.9999999999999999, just short of 1.
    // The small margin spares an extra frame in such a case. The loop relies on runFrame to
    // advance this clock.
    double end = e.time.unscaledTime + secs - 1e-9;
    while (e.time.unscaledTime < end && !e.QuitRequested()) runFrame();
    return "ok";
}

std::string Console::Until(const Line& l) {
    Need(l, 2);
    Engine& e = Engine::Get();
    const auto& w = l.words;
    if (w[1] != "active" && w[1] != "inactive")
        return Err("usage: until ADDR active|inactive [MAXSECONDS]");
    bool want = w[1] == "active";
    // The limit is 30 seconds when none is given. It is measured in unscaled time, so a time scale
    // of 0 does not hold the loop open.
    double maxSecs = w.size() > 2 ? Seconds(w[2]) : 30.0;
    double end = e.time.unscaledTime + maxSecs;
    auto state = [&] {
        // Resolved afresh on each pass, since a frame may create or destroy the object. An address
        // that does not resolve counts as inactive, so waiting for inactive also succeeds once the
        // object is gone.
        Object* o = ResolveAddress(w[0], nullptr);
        return o && o->ActiveInHierarchy();
    };
    // The state is tested before the time, so a limit of 0 succeeds when the state already holds,
    // and a change made by the last frame still counts.
    while (state() != want) {
        if (e.time.unscaledTime >= end || e.QuitRequested())
            return "fail: " + w[0] + " still " + (want ? "inactive" : "active") + " after " +
                   FormatNumber(maxSecs) + " s";
        runFrame();
    }
    return "ok";
}

std::string Console::Load(const Line& l) {
    Need(l, 1);
    Engine& e = Engine::Get();
    const std::string& what = l.words[0];
    // A name made only of digits is taken as a build index, never as a scene name.
    bool numeric = !what.empty() && std::all_of(what.begin(), what.end(), ::isdigit);
    // A build index has a few digits; a longer run of them names no scene either.
    bool ok = numeric ? what.size() <= 6 && e.LoadScene(std::stoi(what)) : e.LoadScene(what);
    if (!ok) return Err("no scene " + what + " in the build order");
    Scene* before = e.ActiveScene();
    // Runs frames until the active scene is a different object from the one noted above, and gives
    // up after 600 so that a load that never completes cannot hang the console.
    for (int i = 0; i < 600 && e.ActiveScene() == before; ++i) runFrame();
    if (e.ActiveScene() == before) return Err("the scene did not load");
    return "ok";
}

}  // namespace iron
