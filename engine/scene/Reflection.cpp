/*
 * Converts typed fields to and from JSON, links objects that refer to each other, and calls
 * component methods by name. Loading has two phases. First ReadFields matches JSON keys to fields,
 * and the value codecs check and store the values; a mismatch is recorded in the LoadContext and
 * reading goes on, so one pass can report many faults. References are only queued during that
 * phase, because their targets may not be built yet; ResolveReferences has to run afterwards to
 * look them up and assign them. Saving goes the other way through WriteFields, where the
 * SaveContext's root decides how a reference is written.
 */
#include "engine/scene/Reflection.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace engine {

// Joins the parts into one line, for example "a.json at /objects/0: message". An empty pointer
// drops the "at" part. DropRepeatedErrors compares errors by this text, so whatever is left out
// here no longer tells two errors apart.
std::string ContentError::Text() const {
    std::string where = file.empty() ? "(content)" : file;
    if (!pointer.empty()) where += " at " + pointer;
    return where + ": " + message;
}

// Keeps the first of each group of errors with equal text and preserves the order of the rest. The
// text is built before the error is moved, so the set never sees a moved-from entry.
void DropRepeatedErrors(std::vector<ContentError>& errors) {
    std::set<std::string> seen;
    std::vector<ContentError> kept;
    for (auto& e : errors)
        if (seen.insert(e.Text()).second) kept.push_back(std::move(e));
    errors = std::move(kept);
}

void LoadContext::Error(const std::string& pointer, const std::string& message) {
    errors.push_back({file, pointer, message});
}

// Stores the current file with the entry, so a fault found later in ResolveReferences still names
// the file the reference came from. A negative baseId means the path is relative to the context's
// root.
void LoadContext::DeferReference(const std::string& path, const std::string& pointer,
                                 std::function<bool(SceneObject*)> assign, long long baseId) {
    pending_.push_back({path, pointer, file, baseId, std::move(assign)});
}

namespace {
// The extra roots win over scene roots of the same name, and among equal names the first in the
// list is taken. A null scene just means that only the extra roots are searched.
SceneObject* FindRoot(const std::string& name, const std::vector<SceneObject*>& extra, const Scene* scene) {
    for (SceneObject* r : extra)
        if (r->Name() == name) return r;
    if (scene)
        for (auto& r : scene->Roots())
            if (r->Name() == name) return r.get();
    return nullptr;
}
}  // namespace

void LoadContext::ResolveReferences(const std::vector<SceneObject*>& extraRoots) {
    // Takes the queue out of the member first, so a reference deferred while the loop runs lands
    // in a fresh list for the next call instead of changing the one being walked.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
        // An id that is not in bases gives a null base, not the root. A relative path is then
        // looked up from the root objects, as if it began with a slash.
        SceneObject* base = p.baseId >= 0 ? (bases.count(p.baseId) ? bases[p.baseId] : nullptr) : root;
        SceneObject* target = nullptr;
        // The prefix is the one ReadReference puts before a "$ptr" value, and the 5 skips its
        // characters. Without allowPointers the target stays null and the reference is reported
        // like a path that names nothing.
        if (p.path.rfind("$ptr:", 0) == 0) {
            if (allowPointers)
                target = reinterpret_cast<SceneObject*>(std::strtoull(p.path.c_str() + 5, nullptr, 16));
        } else if (p.path == "." || p.path.empty()) {
            target = base;
        } else if (p.path[0] == '/' || !base) {
            // For "/Drone/Arm/Gun" the rest is "Drone/Arm/Gun" with the slash at 5, so the root
            // "Drone" is found and then asked for "Arm/Gun". For "/Drone" there is no slash, and
            // the root itself is the target.
            std::string rest = p.path[0] == '/' ? p.path.substr(1) : p.path;
            size_t slash = rest.find('/');
            SceneObject* r = FindRoot(rest.substr(0, slash), extraRoots, scene);
            target = (r && slash != std::string::npos) ? r->Find(rest.substr(slash + 1)) : r;
        } else {
            target = base->Find(p.path);
        }
        if (!target) {
            errors.push_back({p.file, p.pointer, "the reference \"" + p.path + "\" names no object"});
            continue;
        }
        // The callback stores the target in the waiting field. It returns false when the object
        // exists but cannot fill that field, which gets its own message.
        if (!p.assign(target))
            errors.push_back({p.file, p.pointer,
                              "the object \"" + p.path + "\" has no component of the type this field needs"});
    }
}

// Gives a path relative to root for targets inside its tree and the target's full path for others.
// The "." for the root itself is what ResolveReferences reads back as the base.
std::string SaveContext::PathOf(const SceneObject* target) const {
    if (!target) return {};
    if (root && target->IsChildOf(root)) {
        if (target == root) return ".";
        std::string path;
        // Climbs from the target and puts each parent's name in front: for Gun under Arm under the
        // root, "Gun" becomes "Arm/Gun". The root's own name is left out, since Find starts below
        // it.
        for (const SceneObject* o = target; o != root; o = o->Parent())
            path = path.empty() ? o->Name() : o->Name() + "/" + path;
        return path;
    }
    return target->Path();
}

const char* ArgKindName(ArgKind k) {
    switch (k) {
        case ArgKind::Void:
            return "void";
        case ArgKind::Bool:
            return "bool";
        case ArgKind::Int:
            return "int";
        case ArgKind::Float:
            return "float";
        case ArgKind::Text:
            return "text";
        case ArgKind::Object:
            return "object";
    }
    // Reached only for a value outside the enumerators. With no default case, compilers can warn
    // when a new kind is not handled above.
    return "?";
}

// Escapes one key for use in a JSON pointer, where "/" separates keys and "~" starts an escape:
// "a/b~c" becomes "a~1b~0c". Going character by character keeps a "~" written here from being
// escaped again.
std::string EscapePointer(const std::string& key) {
    std::string out;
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

// Null means there is no such field. The result points into the type's own field list, so it holds
// only while that list is unchanged.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Walks the JSON keys rather than the fields, so a field without a key keeps the value it had
// before. Expects a JSON object, since array elements have no key and asking for one throws. Keys
// starting with "$" and the caller's reserved keys are passed over without an error; any other
// unknown key is reported and reading goes on.
void TypeInfo::ReadFields(void* self, const Json& object, LoadContext& ctx, const std::string& pointer,
                          const std::vector<std::string>& reservedKeys) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (!key.empty() && key[0] == '$') continue;
        bool reserved = false;
        for (auto& r : reservedKeys)
            reserved |= r == key;
        if (reserved) continue;
        const FieldInfo* f = FindField(key);
        std::string p = pointer + "/" + EscapePointer(key);
        if (!f) {
            ctx.Error(p, name + " has no field \"" + key + "\"");
            continue;
        }
        f->read(self, it.value(), ctx, p);
    }
}

// Writes every field, including those still at their default, under the names ReadFields looks up.
Json TypeInfo::WriteFields(const void* self, const SaveContext& ctx) const {
    Json out = Json::object();
    for (auto& f : fields)
        out[f.name] = f.write(self, ctx);
    return out;
}

namespace detail {
// Turns a mangled type name into its last part, so "engine::Health" gives "Health". If demangling
// fails, the raw name is used. The buffer comes from malloc, so it is released with free, after
// its text has been copied.
std::string Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : name;
    std::free(d);
    size_t colon = out.rfind("::");
    return colon == std::string::npos ? out : out.substr(colon + 2);
}
}  // namespace detail

// The results carry their article because callers put them straight after "found " in a message.
std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "an integer";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

SceneObject* ComponentOwner(const Component* c) {
    return c ? &c->Object() : nullptr;
}

// Accepts only JSON booleans, so 0 and 1 are refused. As in the other single-value codecs, a
// refused value leaves the field as it was.
void ValueCodec<bool>::Read(bool& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (j.is_boolean())
        v = j.get<bool>();
    else
        ctx.Error(p, "expected true or false, found " + JsonTypeName(j));
}

void ValueCodec<int>::Read(int& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (j.is_number_integer()) {
        auto x = j.get<long long>();
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max())
            ctx.Error(p, "the integer " + std::to_string(x) + " does not fit in 32 bits");
        else
            v = static_cast<int>(x);
    } else if (j.is_number_float() && std::floor(j.get<double>()) == j.get<double>() &&
               std::abs(j.get<double>()) < 2147483648.0) {
        // Whole numbers written with a fraction part are taken, so 3.0 gives 3 while 3.5 is an
        // error. The size check comes before the cast, which is undefined for values an int cannot
        // hold.
        v = static_cast<int>(j.get<double>());
    } else {
        ctx.Error(p, "expected an integer, found " + JsonTypeName(j));
    }
}

void ValueCodec<unsigned>::Read(unsigned& v, const Json& j, LoadContext& ctx, const std::string& p) {
    // The parser stores non-negative integers as unsigned, but JSON built in code from an int
    // holds a signed one, so both forms are accepted. Unlike the int codec, this one refuses 3.0.
    if (j.is_number_unsigned() || (j.is_number_integer() && j.get<long long>() >= 0)) {
        auto x = j.get<unsigned long long>();
        if (x > std::numeric_limits<unsigned>::max())
            ctx.Error(p, "the integer does not fit in 32 bits");
        else
            v = static_cast<unsigned>(x);
    } else {
        ctx.Error(p, "expected a non-negative integer, found " + JsonTypeName(j));
    }
}

namespace {
// A float field takes numbers a float holds; anything larger would arrive as infinity.
bool FloatInRange(const Json& j) {
    // Compares as double, before narrowing: 1e39 fits a double but exceeds the largest float,
    // about 3.4e38. Callers must check that the value is a number first, as get throws on other
    // types.
    return std::abs(j.get<double>()) <= std::numeric_limits<float>::max();
}
}  // namespace

void ValueCodec<float>::Read(float& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (!j.is_number())
        ctx.Error(p, "expected a number, found " + JsonTypeName(j));
    else if (!FloatInRange(j))
        ctx.Error(p, "the number " + j.dump() + " is out of range");
    else
        v = j.get<float>();
}

void ValueCodec<double>::Read(double& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (j.is_number())
        v = j.get<double>();
    else
        ctx.Error(p, "expected a number, found " + JsonTypeName(j));
}

void ValueCodec<std::string>::Read(std::string& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (j.is_string())
        v = j.get<std::string>();
    else
        ctx.Error(p, "expected a text, found " + JsonTypeName(j));
}

namespace {
// Fills out from the front; it needs room for maxCount floats. Entries past the end of a shorter
// array keep the caller's values, which is how defaults work. It stops at the first bad element
// with earlier ones already written, so callers use the result only when this returns true.
bool ReadFloats(float* out, size_t minCount, size_t maxCount, const Json& j, LoadContext& ctx,
                const std::string& p) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
        std::string want = minCount == maxCount
                               ? std::to_string(minCount)
                               : std::to_string(minCount) + " or " + std::to_string(maxCount);
        ctx.Error(p, "expected an array of " + want + " numbers, found " + JsonTypeName(j));
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            ctx.Error(p + "/" + std::to_string(i), "expected a number, found " + JsonTypeName(j[i]));
            return false;
        }
        if (!FloatInRange(j[i])) {
            ctx.Error(p + "/" + std::to_string(i), "the number " + j[i].dump() + " is out of range");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}

// Accepts both letter cases and returns -1 for anything else, which the colour reader takes as a
// malformed text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void ValueCodec<Vec2>::Read(Vec2& v, const Json& j, LoadContext& ctx, const std::string& p) {
    float f[2];
    if (ReadFloats(f, 2, 2, j, ctx, p)) v = {f[0], f[1]};
}

void ValueCodec<Vec3>::Read(Vec3& v, const Json& j, LoadContext& ctx, const std::string& p) {
    float f[3];
    if (ReadFloats(f, 3, 3, j, ctx, p)) v = {f[0], f[1], f[2]};
}

void ValueCodec<Vec4>::Read(Vec4& v, const Json& j, LoadContext& ctx, const std::string& p) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        bool ok = !s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9);
        float c[4] = {0, 0, 0, 1};
        // Each pass reads two digits after the "#": in "#ff8000", i = 1 reads "80", which is 8 *
        // 16 + 0 = 128, or about 0.5 after dividing by 255. Seven characters give three passes and
        // leave alpha at 1; nine give four.
        for (size_t i = 0; ok && i < (s.size() - 1) / 2; ++i) {
            int hi = HexDigit(s[1 + 2 * i]), lo = HexDigit(s[2 + 2 * i]);
            if (hi < 0 || lo < 0)
                ok = false;
            else
                c[i] = (hi * 16 + lo) / 255.0f;
        }
        if (!ok)
            ctx.Error(p, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
        else
            v = {c[0], c[1], c[2], c[3]};
        return;
    }
    // Alpha starts at 1, so an array of three numbers gives an opaque colour.
    float f[4] = {0, 0, 0, 1};
    if (ReadFloats(f, 3, 4, j, ctx, p)) v = {f[0], f[1], f[2], f[3]};
}

void ValueCodec<Quat>::Read(Quat& v, const Json& j, LoadContext& ctx, const std::string& p) {
    float f[3];
    if (ReadFloats(f, 3, 3, j, ctx, p)) v = QuatFromEuler({f[0], f[1], f[2]});
}

// The same rotation can be described by several sets of angles, so the three numbers written may
// differ from those that were read.
Json ValueCodec<Quat>::Write(const Quat& v, const SaveContext&) {
    Vec3 e = EulerFromQuat(v);
    return Json::array({e.x, e.y, e.z});
}

// The array replaces the whole list, including its length. An element of the wrong type is
// reported and stays false while the rest are still read, so each bad element gets its own error.
void ValueCodec<std::vector<bool>>::Read(std::vector<bool>& v, const Json& j, LoadContext& ctx,
                                         const std::string& p) {
    if (!j.is_array()) {
        ctx.Error(p, "expected an array of booleans, found " + JsonTypeName(j));
        return;
    }
    v.assign(j.size(), false);
    for (size_t i = 0; i < j.size(); ++i) {
        if (j[i].is_boolean())
            v[i] = j[i].get<bool>();
        else
            ctx.Error(p + "/" + std::to_string(i), "expected true or false, found " + JsonTypeName(j[i]));
    }
}

Json ValueCodec<std::vector<bool>>::Write(const std::vector<bool>& v, const SaveContext&) {
    Json a = Json::array();
    for (bool b : v)
        a.push_back(b);
    return a;
}

// Queues the assignment instead of performing it. A JSON null returns without calling assign, so a
// caller that wants null to clear its field must clear it beforehand.
void ReadReference(const Json& j, LoadContext& ctx, const std::string& p,
                   std::function<bool(SceneObject*)> assign) {
    if (j.is_null()) return;
    if (j.is_object() && j.contains("$ptr") && j["$ptr"].is_string()) {
        ctx.DeferReference("$ptr:" + j["$ptr"].get<std::string>(), p, std::move(assign));
        return;
    }
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string()) {
        ctx.Error(p, "expected a reference {\"ref\": \"path\"} or null, found " + JsonTypeName(j));
        return;
    }
    // -1 tells ResolveReferences to start from the context's root; "$base" picks another starting
    // object by its id in bases.
    long long base = -1;
    if (j.contains("$base") && j["$base"].is_number_integer()) base = j["$base"].get<long long>();
    ctx.DeferReference(j["ref"].get<std::string>(), p, std::move(assign), base);
}

Json WriteReference(const SceneObject* target, const SaveContext& ctx) {
    if (!target) return nullptr;
    // With pointersOutside set, a target outside the root's tree, or any target when there is no
    // root, is written as its address in hex. That means something only in this process and while
    // the object lives, so reading it back requires allowPointers.
    if (ctx.pointersOutside && !(ctx.root && target->IsChildOf(ctx.root))) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llx",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(target)));
        return Json{{"$ptr", buf}};
    }
    return Json{{"ref", ctx.PathOf(target)}};
}

void ValueCodec<Handle<SceneObject>>::Read(Handle<SceneObject>& v, const Json& j, LoadContext& ctx,
                                           const std::string& p) {
    // Clearing first makes a JSON null, a malformed reference or one that finds no object all
    // leave an empty handle. The callback keeps a reference to v, so the field must stay at the
    // same address until ResolveReferences has run.
    v.Reset();
    ReadReference(j, ctx, p, [&v](SceneObject* o) {
        v = o ? o->Self() : Handle<SceneObject>();
        return true;
    });
}

// True means the method was found and called. An unknown name is logged and returns false without
// calling anything.
bool InvokeMethod(Component& target, const std::string& method, const Arg& arg) {
    const MethodInfo* m = target.Type().FindMethod(method);
    if (!m) {
        log::Warning(target.Type().name + " on \"" + target.Object().Name() + "\" has no method \"" + method +
                     "\"");
        return false;
    }
    m->invoke(&target, arg);
    return true;
}

// Reports failures through error instead of the log, so the caller decides how to show them.
bool InvokeMethodWithValues(Component& target, const std::string& method, const std::vector<CallValue>& args,
                            std::string& error) {
    const MethodInfo* m = target.Type().FindMethod(method);
    if (!m) {
        error = target.Type().name + " has no method \"" + method + "\"";
        return false;
    }
    if (!m->invokeList) {
        error = target.Type().name + "." + method + " takes an object, which no call value carries";
        return false;
    }
    // On failure invokeList leaves its reason in error, and the type and method names are then put
    // in front of it.
    if (!m->invokeList(&target, args, error)) {
        error = target.Type().name + "." + method + ": " + error;
        return false;
    }
    return true;
}

namespace detail {

const char* CallValueName(const CallValue& v) {
    // Indexed by the position of the held alternative, so the order must match the alternatives of
    // CallValue, and a new one needs its entry here.
    static const char* names[] = {"a bool", "an int", "a float", "a text", "a 3-vector", "a rotation"};
    return names[v.index()];
}

void WarnListOnlyMethod(const std::string& method) {
    log::Warning("the method \"" + method + "\" takes several arguments; it cannot be bound to a widget");
}

}  // namespace detail

}  // namespace engine
