/*
 * Indexes scene and template JSON by name, expands them into object trees with templates merged
 * in, and builds scene objects from those trees. Expansion works on copies of the indexed data and
 * leaves "$" keys in them: places for error messages, and ids that tie relative references to the
 * template instance they belong to. Build reads those keys and never treats them as fields. The
 * index is used under mutex_, while Build works on expanded JSON without it. Errors are gathered
 * rather than thrown, and the Check functions run expansion, building and reference resolving in
 * that order to collect them.
 */
#include "engine/scene/Content.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Children and template instances both add to the depth: a child is one deeper than its parent,
// and a template's own children are two deeper than the node that named the template.
constexpr int kMaxDepth = 32;
// A scene or template that expands to more objects than this is refused: templates that instance each
// other several times per level grow without bound long before memory would stop them.
constexpr size_t kMaxExpandedObjects = 100000;
// Ids are unique across the process, so two instances of one template never share one. It is
// atomic because each library has its own mutex, which does not guard a counter they all use.
std::atomic<long long> gNextInstanceId{1};

// The text under `key`, or "" when there is none or it is not a text.
std::string TextValue(const Json& node, const char* key) {
    if (!node.is_object()) return {};
    auto it = node.find(key);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keys starting with "$" carry the loader's own bookkeeping through template merges; a file that wrote
// one would be taken at its word, so they are refused wherever they appear.
bool CheckReservedKeys(const Json& node, const std::string& file, const std::string& pointer,
                       std::vector<ContentError>& errors, int depth = 0) {
    // Stops the recursion itself from growing without bound, so it is tested before going any
    // deeper.
    if (depth > kMaxJsonDepth) {
        errors.push_back(
            {file, pointer, "the JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels"});
        return false;
    }
    // The results are combined with &=, which does not short-circuit, so one pass reports each
    // reserved key it reaches. The value under a refused key is not searched.
    bool ok = true;
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            std::string p = pointer + "/" + EscapePointer(it.key());
            if (!it.key().empty() && it.key()[0] == '$') {
                errors.push_back({file, p, "keys starting with \"$\" are reserved for the loader"});
                ok = false;
                continue;
            }
            ok &= CheckReservedKeys(it.value(), file, p, errors, depth + 1);
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i)
            ok &= CheckReservedKeys(node[i], file, pointer + "/" + std::to_string(i), errors, depth + 1);
    }
    return ok;
}

// Where a value came from, kept in the expanded JSON so errors can name the right file and pointer
// after templates and overrides have been merged.
Json Src(const std::string& file, const std::string& pointer) {
    return Json::array({file, pointer});
}

// A component or child that is not an object cannot carry its place through the merges, so it is wrapped
// in one that does; Build reports it there.
void WrapNonObject(Json& node, const std::string& file, const std::string& pointer) {
    // The wrapper is built aside first, because the node's old value is moved into what then
    // replaces it.
    Json wrapped = {{"$notObject", std::move(node)}, {"$src", Src(file, pointer)}};
    node = std::move(wrapped);
}

// Must run before any merge, while array positions still match the file. Each object and component
// gets its own "$src"; under "/objects/2", the first component of the second child gets
// "/objects/2/children/1/components/0".
void Annotate(Json& node, const std::string& file, const std::string& pointer) {
    if (!node.is_object()) return;
    node["$src"] = Src(file, pointer);
    if (auto it = node.find("components"); it != node.end() && it->is_array())
        for (size_t i = 0; i < it->size(); ++i) {
            std::string p = pointer + "/components/" + std::to_string(i);
            if ((*it)[i].is_object())
                (*it)[i]["$src"] = Src(file, p);
            else
                WrapNonObject((*it)[i], file, p);
        }
    if (auto it = node.find("children"); it != node.end() && it->is_array())
        for (size_t i = 0; i < it->size(); ++i) {
            std::string p = pointer + "/children/" + std::to_string(i);
            if ((*it)[i].is_object())
                Annotate((*it)[i], file, p);
            else
                WrapNonObject((*it)[i], file, p);
        }
}

// The file and pointer of `key` inside `node`.
std::pair<std::string, std::string> Where(const Json& node, const std::string& key) {
    // "$fsrc" holds the origin of single keys and goes first, since a merged key may come from
    // another file than the object around it. Keys not listed there are taken to lie directly
    // under the object's "$src".
    if (auto f = node.find("$fsrc"); f != node.end() && f->contains(key)) {
        const Json& s = (*f)[key];
        return {s[0].get<std::string>(), s[1].get<std::string>()};
    }
    if (auto s = node.find("$src"); s != node.end())
        return {(*s)[0].get<std::string>(), (*s)[1].get<std::string>() + (key.empty() ? "" : "/" + key)};
    // An empty file name tells the caller that the place is unknown; Build then puts in the file
    // it is working on.
    return {"", "/" + key};
}

// The place of the node itself. It ignores "$fsrc", which knows only about keys inside the node.
std::pair<std::string, std::string> WhereNode(const Json& node) {
    if (auto s = node.find("$src"); s != node.end())
        return {(*s)[0].get<std::string>(), (*s)[1].get<std::string>()};
    return {"", ""};
}

// Declared ahead because merging is mutually recursive: objects merge their children, and children
// merge as objects.
void MergeKeys(Json& base, const Json& overlay, const std::set<std::string>& skip);

void MergeObject(Json& base, const Json& overlay);

// Pairs components by type and by their count within that type, since components have no names.
// With base types A, B, A and an overlay of A, A, A, the first two overlay entries change the
// base's first and third components, and the last one is appended.
void MergeComponents(Json& base, const Json& overlay) {
    if (!base.contains("components") || !base["components"].is_array()) base["components"] = Json::array();
    Json& list = base["components"];
    std::map<std::string, int> seen;
    for (const Json& oc : overlay) {
        if (!oc.is_object() || !oc.contains("type") || !oc["type"].is_string()) {
            list.push_back(oc);  // Build reports it
            continue;
        }
        std::string type = oc["type"].get<std::string>();
        int nth = seen[type]++;
        // Points into the list, which grows only on the path where no match was found, so the
        // pointer stays valid while it is used.
        Json* match = nullptr;
        int count = 0;
        for (Json& bc : list)
            if (TextValue(bc, "type") == type && count++ == nth) {
                match = &bc;
                break;
            }
        if (match)
            MergeKeys(*match, oc, {"type"});
        else
            list.push_back(oc);
    }
}

// An overlay child without a "template" key changes the first child of the same name. One with a
// "template" key is a new instance and is appended, even if its name is already in use.
void MergeChildren(Json& base, const Json& overlay) {
    if (!base.contains("children") || !base["children"].is_array()) base["children"] = Json::array();
    Json& list = base["children"];
    for (const Json& och : overlay) {
        Json* match = nullptr;
        if (och.is_object() && och.contains("name") && och["name"].is_string() && !och.contains("template"))
            for (Json& bch : list)
                if (bch.is_object() && bch.contains("name") &&
                    TextValue(bch, "name") == och["name"].get<std::string>()) {
                    match = &bch;
                    break;
                }
        if (match)
            MergeObject(*match, och);
        else
            list.push_back(och);
    }
}

// Values are replaced whole, so an overlay position overrides all of its numbers, not single ones.
// Each replaced key gets its origin noted in the base's "$fsrc". The base keeps its own "$src" and
// "$id", because it stays the same object in the same place.
void MergeKeys(Json& base, const Json& overlay, const std::set<std::string>& skip) {
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        const std::string& k = it.key();
        if (skip.count(k) || k == "$src" || k == "$id") continue;
        // The overlay may be the result of an earlier merge, such as a nested instance that a
        // derived template has changed. Its recorded origins are added one by one so the base's
        // other entries survive.
        if (k == "$fsrc") {
            for (auto f = it->begin(); f != it->end(); ++f)
                base["$fsrc"][f.key()] = f.value();
            continue;
        }
        base[k] = it.value();
        if (base.contains("$fsrc")) base["$fsrc"].erase(k);
        auto [file, ptr] = Where(overlay, k);
        base["$fsrc"][k] = Src(file, ptr);
    }
}

// Components and children are paired with their counterparts instead of being replaced as whole
// arrays. The "template" key is not carried over, so merging never turns the base into an instance
// of something else.
void MergeObject(Json& base, const Json& overlay) {
    MergeKeys(base, overlay, {"components", "children", "template"});
    if (auto c = overlay.find("components"); c != overlay.end() && c->is_array()) MergeComponents(base, *c);
    if (auto c = overlay.find("children"); c != overlay.end() && c->is_array()) MergeChildren(base, *c);
}

// Relative references inside a template start at that template instance's root.
void TagReferences(Json& node, long long id) {
    // An object with a text under "ref" is taken as a reference. "Barrel/Tip" gets the instance's
    // id as "$base", while "/Player" starts with a slash and stays untagged. A "$base" already
    // present is kept.
    if (node.is_object()) {
        if (auto r = node.find("ref"); r != node.end() && r->is_string() && !node.contains("$base")) {
            const std::string& path = r->get_ref<const std::string&>();
            if (path.empty() || path[0] != '/') node["$base"] = id;
            return;
        }
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!it.key().empty() && it.key()[0] != '$') TagReferences(it.value(), id);
    } else if (node.is_array()) {
        for (auto& e : node)
            TagReferences(e, id);
    }
}

}  // namespace

// Reads no files: the index stays empty until Rescan or one of the Add functions fills it.
ContentLibrary::ContentLibrary(std::string dir, TypeRegistry& types) : dir_(std::move(dir)), types_(types) {}

// Starts from nothing, so entries put in by the Add functions are dropped too. Scenes and
// templates have separate indexes, and one name may appear in both.
void ContentLibrary::Rescan() {
    std::lock_guard lock(mutex_);
    scenes_.clear();
    templates_.clear();
    indexErrors_.clear();
    auto scan = [&](const std::string& sub, ContentKind kind) {
        fs::path root = fs::path(dir_) / sub;
        std::error_code ec;
        // A missing folder is not an error; the library simply has nothing of that kind.
        if (!fs::is_directory(root, ec)) return;
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(root, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
        if (ec) indexErrors_.push_back({sub, "", "the folder cannot be read completely: " + ec.message()});
        // Directory order is unspecified. Sorting makes the file that wins a duplicate name, and
        // the order of the errors, the same on every run.
        std::sort(files.begin(), files.end());
        for (auto& f : files) {
            std::string file = fs::relative(f, dir_, ec).string();
            if (file.empty()) file = f.string();
            Json data;
            std::vector<ContentError> errors;
            // A file with errors is still indexed, marked as not loaded, so whatever uses it can
            // report its errors.
            ReadJsonFile(f.string(), file, data, errors);
            IndexLocked(kind, file, f.stem().string(), std::move(data), std::move(errors));
        }
    };
    scan("scenes", ContentKind::Scene);
    scan("templates", ContentKind::Template);
}

// Indexes a text as if it had been read from `file` and returns the name it goes by. As with files
// on disk, a name already taken keeps its first owner.
std::string ContentLibrary::AddFileText(ContentKind kind, const std::string& file, std::string_view text) {
    std::lock_guard lock(mutex_);
    Json data;
    std::vector<ContentError> errors;
    ParseJsonText(text, file, data, errors);
    std::string stem = fs::path(file).stem().string();
    return IndexLocked(kind, file, stem, std::move(data), std::move(errors));
}

// The caller must hold mutex_. The first file to claim a name keeps it, and a later one only adds
// an error, yet the name is returned either way.
std::string ContentLibrary::IndexLocked(ContentKind kind, const std::string& file, const std::string& stem,
                                        Json data, std::vector<ContentError> errors) {
    const std::string nameKey = kind == ContentKind::Scene ? "scene" : "template";
    auto& into = kind == ContentKind::Scene ? scenes_ : templates_;
    // A file that failed to parse part-way usually still gives its name (it comes first), so what uses it
    // hears about the real fault rather than a missing name.
    std::string name = TextValue(data, nameKey.c_str());
    // Without a name inside, "scenes/level1.json" is known as "level1".
    if (name.empty()) name = stem;
    // Moves the JSON away, so the name has to be read from it before this.
    Entry e = MakeEntry(file, std::move(data), std::move(errors));
    // Copied before the duplicate test, so a file that loses its name still has its own errors
    // listed.
    indexErrors_.insert(indexErrors_.end(), e.errors.begin(), e.errors.end());
    if (auto it = into.find(name); it != into.end()) {
        indexErrors_.push_back(
            {file, "/" + nameKey, "the name \"" + name + "\" is already used by " + it->second.file});
        return name;
    }
    into[name] = std::move(e);
    return name;
}

std::vector<std::string> ContentLibrary::SceneNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [n, e] : scenes_)
        out.push_back(n);
    return out;
}

std::vector<std::string> ContentLibrary::TemplateNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [n, e] : templates_)
        out.push_back(n);
    return out;
}

bool ContentLibrary::HasScene(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return scenes_.count(name) > 0;
}

// An unknown scene gives an empty text, not an error.
std::string ContentLibrary::SceneFile(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = scenes_.find(name);
    return it == scenes_.end() ? std::string() : it->second.file;
}

bool ContentLibrary::HasTemplate(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return templates_.count(name) > 0;
}

// Keeps the rule that a loaded entry always has data: the JSON is stored only when there are no
// errors, and the expansion code tests `loaded` before it follows the pointer. The stored JSON is
// const and shared, so anyone who wants to change it must copy it first.
ContentLibrary::Entry ContentLibrary::MakeEntry(const std::string& file, Json data,
                                                std::vector<ContentError> errors) {
    Entry e;
    e.file = file;
    // After a failed parse the data may be incomplete, so only a clean one is searched for
    // reserved keys.
    if (errors.empty()) CheckReservedKeys(data, file, "", errors);
    e.loaded = errors.empty();
    e.errors = std::move(errors);
    if (e.loaded) e.data = std::make_shared<const Json>(std::move(data));
    return e;
}

void ContentLibrary::ShareEntriesOf(const ContentLibrary& other) {
    // Takes both mutexes without risk of deadlock, even if two libraries copy from each other at
    // the same moment. The entries share their JSON through pointers, so no document is copied.
    std::scoped_lock lock(mutex_, other.mutex_);
    scenes_ = other.scenes_;
    templates_ = other.templates_;
    indexErrors_ = other.indexErrors_;
}

// Unlike the file functions, this replaces an entry of the same name. Errors about reserved keys
// stay in the entry and come out when the scene is expanded; they are not added to indexErrors_.
// AddTemplate works the same way.
void ContentLibrary::AddScene(const std::string& name, Json scene, const std::string& file) {
    std::lock_guard lock(mutex_);
    scenes_[name] = MakeEntry(file, std::move(scene), {});
}

void ContentLibrary::AddTemplate(const std::string& name, Json templ, const std::string& file) {
    std::lock_guard lock(mutex_);
    templates_[name] = MakeEntry(file, std::move(templ), {});
}

// Clears `objects` but appends to `errors`. A bad object is skipped and the rest still expand, so
// a false result can come with some objects filled in, which CheckScene makes use of. The lock is
// held throughout because the work refers to entries in the index.
bool ContentLibrary::ExpandScene(const std::string& name, std::vector<Json>& objects,
                                 std::vector<ContentError>& errors) {
    std::lock_guard lock(mutex_);
    objects.clear();
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        errors.push_back({"", "", "no scene named \"" + name + "\""});
        return false;
    }
    Entry& e = it->second;
    if (!e.loaded) {
        errors.insert(errors.end(), e.errors.begin(), e.errors.end());
        if (e.errors.empty()) errors.push_back({e.file, "", "the file could not be read"});
        return false;
    }
    const Json& data = *e.data;
    if (!data.is_object()) {
        errors.push_back({e.file, "", "a scene file holds an object, found " + JsonTypeName(data)});
        return false;
    }
    bool ok = true;
    for (auto k = data.begin(); k != data.end(); ++k)
        if (k.key() != "scene" && k.key() != "objects" && k.key() != "comment") {
            errors.push_back(
                {e.file, "/" + EscapePointer(k.key()), "a scene file has no key \"" + k.key() + "\""});
            ok = false;
        }
    if (auto n = data.find("scene"); n != data.end() && !n->is_string()) {
        errors.push_back({e.file, "/scene", "\"scene\" is the scene's name, found " + JsonTypeName(*n)});
        ok = false;
    }
    auto objs = data.find("objects");
    if (objs == data.end() || !objs->is_array()) {
        errors.push_back({e.file, "/objects", "a scene file needs an \"objects\" array"});
        return false;
    }
    // One tally for the whole scene: the object limit covers all root objects together, and a
    // template that failed under one is not reported again under the next.
    Expansion x;
    for (size_t i = 0; i < objs->size() && !x.tooMany; ++i) {
        // A copy, because the indexed data is shared and must not change.
        Json o = (*objs)[i];
        std::string ptr = "/objects/" + std::to_string(i);
        if (!o.is_object()) {
            errors.push_back({e.file, ptr, "an object is a JSON object, found " + JsonTypeName(o)});
            ok = false;
            continue;
        }
        // Places must be noted before expansion, which reads them for its errors and passes them
        // on through the merges.
        Annotate(o, e.file, ptr);
        if (ExpandObject(o, errors, 0, x))
            objects.push_back(std::move(o));
        else
            ok = false;
    }
    return ok && !x.tooMany;
}

bool ContentLibrary::ExpandTemplate(const std::string& name, Json& object,
                                    std::vector<ContentError>& errors) {
    std::lock_guard lock(mutex_);
    // A fresh tally, so limits and failed templates do not carry over between calls.
    Expansion x;
    return ExpandTemplateLocked(name, object, errors, 0, x);
}

// The caller must hold mutex_, which also keeps the entry pointers in `chain` valid. The chain
// runs from the named template to its last base and is merged backwards: if Tank extends Vehicle
// and Vehicle extends Thing, Thing is taken first, Vehicle is laid over it, and Tank last.
bool ContentLibrary::ExpandTemplateLocked(const std::string& name, Json& out,
                                          std::vector<ContentError>& errors, int depth, Expansion& x) {
    // Walk the base chain first: base objects merge under the derived ones.
    std::vector<const Entry*> chain;
    // Catches bases that lead back to themselves. The depth limit would not, since walking the
    // chain adds no depth.
    std::set<std::string> seen;
    std::string cur = name;
    while (true) {
        auto it = templates_.find(cur);
        if (it == templates_.end()) {
            // A missing base is blamed on the file that names it. For the first template no such
            // file is known here, so the place stays empty and ExpandObject fills in the
            // instance's.
            std::string file = chain.empty() ? "" : chain.back()->file;
            errors.push_back({file, chain.empty() ? "" : "/base", "no template named \"" + cur + "\""});
            return false;
        }
        const Entry& e = it->second;
        if (!e.loaded) {
            errors.insert(errors.end(), e.errors.begin(), e.errors.end());
            if (e.errors.empty()) errors.push_back({e.file, "", "the template file could not be read"});
            return false;
        }
        const Json& data = *e.data;
        if (!seen.insert(cur).second) {
            errors.push_back(
                {e.file, "/base", "the template \"" + name + "\" extends itself through \"" + cur + "\""});
            return false;
        }
        if (!data.is_object() || !data.contains("object") || !data["object"].is_object()) {
            errors.push_back({e.file, "/object", "a template file needs an \"object\""});
            return false;
        }
        for (auto k = data.begin(); k != data.end(); ++k)
            if (k.key() != "template" && k.key() != "base" && k.key() != "object" && k.key() != "comment") {
                errors.push_back(
                    {e.file, "/" + EscapePointer(k.key()), "a template file has no key \"" + k.key() + "\""});
                return false;
            }
        if (auto n = data.find("template"); n != data.end() && !n->is_string()) {
            errors.push_back(
                {e.file, "/template", "\"template\" is the template's name, found " + JsonTypeName(*n)});
            return false;
        }
        chain.push_back(&e);
        // A missing or null "base" ends the chain.
        auto b = data.find("base");
        if (b == data.end() || b->is_null()) break;
        if (!b->is_string()) {
            errors.push_back({e.file, "/base", "\"base\" names a template, found " + JsonTypeName(*b)});
            return false;
        }
        cur = b->get<std::string>();
    }
    Json merged;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Json o = (*it)->data->at("object");
        Annotate(o, (*it)->file, "/object");
        if (o.contains("template")) {
            errors.push_back({(*it)->file, "/object/template",
                              "a template's own object cannot be an instance; use \"base\""});
            return false;
        }
        // The last base goes in unchanged and keeps its "$src". That is why keys without an entry
        // in "$fsrc" can be placed there: no later template touched them.
        if (merged.is_null())
            merged = std::move(o);
        else
            MergeObject(merged, o);
    }
    // Each expansion gets a new id. At this point the tree holds only what this template and its
    // bases wrote, so their relative references get this id. Nested templates tag their own
    // references when they are expanded below.
    long long id = gNextInstanceId++;
    TagReferences(merged, id);
    merged["$id"] = id;
    // Nested instances inside the template.
    bool ok = true;
    if (auto c = merged.find("children"); c != merged.end() && c->is_array())
        for (auto& ch : *c)
            if (!x.tooMany) ok &= ExpandObject(ch, errors, depth + 1, x);
    // Filled in even when a nested child failed, so callers should use it only on a true result.
    out = std::move(merged);
    return ok && !x.tooMany;
}

// Expands the node in place: an instance is replaced by its merged template, then the children are
// walked. False means something at or below this node failed, with the reasons in `errors`, except
// where a template had already failed before.
bool ContentLibrary::ExpandObject(Json& node, std::vector<ContentError>& errors, int depth, Expansion& x) {
    if (!node.is_object()) return true;  // Build reports it
    if (x.tooMany) return false;
    // The tally grows on entry, before any template is looked up, so runaway instancing stops
    // after a bounded amount of work.
    if (++x.objects > kMaxExpandedObjects) {
        auto [file, ptr] = WhereNode(node);
        errors.push_back(
            {file, ptr,
             "the templates expand to more than " + std::to_string(kMaxExpandedObjects) + " objects"});
        x.tooMany = true;
        return false;
    }
    // Ends templates that contain themselves as a child. Each round adds two levels, so starting
    // from a scene's root object the chain 0, 2, 4 and so on passes at 32 and is refused at 34.
    if (depth > kMaxDepth) {
        auto [file, ptr] = WhereNode(node);
        errors.push_back({file, ptr, "templates nest more than " + std::to_string(kMaxDepth) + " deep"});
        return false;
    }
    if (auto t = node.find("template"); t != node.end()) {
        auto [file, ptr] = Where(node, "template");
        if (!t->is_string()) {
            errors.push_back({file, ptr, "\"template\" names a template, found " + JsonTypeName(*t)});
            return false;
        }
        std::string name = t->get<std::string>();
        // A template that failed is reported once; its other instances fail without repeating it.
        if (x.failed.count(name)) return false;
        Json expanded;
        // Collected apart from `errors`, so that those without a file can be given the place where
        // this instance names its template.
        std::vector<ContentError> inner;
        if (!ExpandTemplateLocked(name, expanded, inner, depth + 1, x)) {
            x.failed.insert(name);
            for (auto& e : inner) {
                if (e.file.empty()) {
                    e.file = file;
                    e.pointer = ptr;
                }
                errors.push_back(e);
            }
            return false;
        }
        Json overlay = node;
        overlay.erase("template");
        // The instance's keys win over the template's. The template's children are already
        // expanded, so an instance child named "Turret" without a "template" key changes the
        // finished Turret. References written in the instance are not tagged with the template's
        // id, since tagging came earlier; they still belong to the file that holds the instance.
        MergeObject(expanded, overlay);
        expanded["$template"] = name;
        // The template's own keys keep pointing into its file; the instance's place in the scene file
        // is for errors about the instance itself.
        for (auto k = expanded.begin(); k != expanded.end(); ++k) {
            const std::string& key = k.key();
            if (key.empty() || key[0] == '$' || key == "components" || key == "children") continue;
            if (expanded.contains("$fsrc") && expanded["$fsrc"].contains(key)) continue;
            auto [kfile, kptr] = Where(expanded, key);
            expanded["$fsrc"][key] = Src(kfile, kptr);
        }
        expanded["$src"] = node["$src"];
        node = std::move(expanded);
    }
    bool ok = true;
    // For an instance, this reaches the children that the instance itself added. Those from the
    // template have no "template" key any more, so a second visit leaves them as they are.
    if (auto c = node.find("children"); c != node.end() && c->is_array())
        for (auto& ch : *c)
            if (!x.tooMany) ok &= ExpandObject(ch, errors, depth + 1, x);
    return ok && !x.tooMany;
}

// Turns one expanded tree into scene objects without attaching them to a scene. It carries on
// after errors so that one run reports as many as possible, and decides only at the end whether
// the tree is kept. References between objects are left for ctx.ResolveReferences.
std::shared_ptr<SceneObject> ContentLibrary::Build(const Json& node, LoadContext& ctx) {
    // The context may hold errors from trees built earlier; only new ones count against this tree.
    size_t errorsBefore = ctx.errors.size();
    auto err = [&](const Json& n, const std::string& key, const std::string& msg) {
        auto [file, ptr] = Where(n, key);
        ctx.errors.push_back({file.empty() ? ctx.file : file, ptr, msg});
    };
    std::function<std::shared_ptr<SceneObject>(const Json&)> build =
        [&](const Json& n) -> std::shared_ptr<SceneObject> {
        if (!n.is_object()) {
            ctx.Error("", "an object is a JSON object, found " + JsonTypeName(n));
            return nullptr;
        }
        if (auto bad = n.find("$notObject"); bad != n.end()) {
            auto [file, ptr] = WhereNode(n);
            ctx.errors.push_back({file, ptr, "an object is a JSON object, found " + JsonTypeName(*bad)});
            return nullptr;
        }
        auto obj = std::make_shared<SceneObject>("Object");
        // Notes which object is the root of this template instance, so references tagged with the
        // id as "$base" can start from it.
        if (auto id = n.find("$id"); id != n.end()) ctx.bases[id->get<long long>()] = obj.get();
        for (auto it = n.begin(); it != n.end(); ++it) {
            const std::string& k = it.key();
            const Json& v = it.value();
            if (!k.empty() && k[0] == '$') continue;
            auto [file, ptr] = Where(n, k);
            // Value readers report errors through the context and get only the pointer as an
            // argument, so the context must name the right file before each key.
            ctx.file = file.empty() ? ctx.file : file;
            if (k == "name") {
                if (v.is_string())
                    obj->SetName(v.get<std::string>());
                else
                    err(n, k, "a name is a text, found " + JsonTypeName(v));
            } else if (k == "tag") {
                // Tags are compared with the known ones only if there are any; otherwise any text
                // is accepted.
                if (!v.is_string())
                    err(n, k, "a tag is a text, found " + JsonTypeName(v));
                else if (tags::AnyDefined() && !tags::IsKnown(v.get<std::string>()))
                    err(n, k, "unknown tag \"" + v.get<std::string>() + "\"");
                else
                    obj->SetTag(v.get<std::string>());
            } else if (k == "layer") {
                // Any unusable value becomes -1 and is refused below. The range is tested on the
                // 64-bit number before the cast, because 4294967296 would otherwise turn into
                // layer 0. A number in range is still refused if its layer has no name.
                int layer = v.is_string()
                                ? layers::FromName(v.get<std::string>())
                                : (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() < 32
                                       ? static_cast<int>(v.get<long long>())
                                       : -1);
                if (layer < 0 || layer >= 32 || layers::Name(layer).empty())
                    err(n, k,
                        v.is_string()
                            ? "unknown layer " + v.dump()
                            : "a layer is a layer name or a number 0 to 31, found " + JsonTypeName(v));
                else
                    obj->SetLayer(layer);
            } else if (k == "active") {
                if (v.is_boolean())
                    obj->activeSelf_ = v.get<bool>();
                else
                    err(n, k, "\"active\" is true or false, found " + JsonTypeName(v));
            } else if (k == "position" || k == "rotation" || k == "scale") {
                Vec3 x(0);
                // A failed read shows only as a longer error list. The object then keeps its
                // default for this key.
                size_t before = ctx.errors.size();
                ValueCodec<Vec3>::Read(x, v, ctx, ptr);
                if (ctx.errors.size() != before) continue;
                if (k == "position")
                    obj->localPosition_ = x;
                else if (k == "rotation")
                    obj->localRotation_ = QuatFromEuler(x);
                else
                    obj->localScale_ = x;
            } else if (k == "components" || k == "children") {
                // Only the kind is checked here. The contents are built after this loop, so the
                // object's own values are set first, whatever the order of the keys.
                if (!v.is_array()) err(n, k, "\"" + k + "\" is an array, found " + JsonTypeName(v));
            } else if (k == "comment") {
            } else {
                err(n, k, "an object has no key \"" + k + "\"");
            }
        }
        if (auto comps = n.find("components"); comps != n.end() && comps->is_array()) {
            for (const Json& cj : *comps) {
                auto [cfile, cptr] = WhereNode(cj);
                if (auto bad = cj.find("$notObject"); cj.is_object() && bad != cj.end()) {
                    ctx.errors.push_back(
                        {cfile, cptr, "a component is a JSON object, found " + JsonTypeName(*bad)});
                    continue;
                }
                if (!cj.is_object()) {
                    ctx.errors.push_back({cfile.empty() ? ctx.file : cfile, cptr,
                                          "a component is a JSON object, found " + JsonTypeName(cj)});
                    continue;
                }
                auto t = cj.find("type");
                if (t == cj.end() || !t->is_string()) {
                    err(cj, "type", "a component needs a \"type\"");
                    continue;
                }
                const TypeInfo* type = types_.Find(t->get<std::string>());
                // A registered type without a create function cannot be made from a file, so it
                // counts as unknown too.
                if (!type || !type->create) {
                    err(cj, "type", "unknown component type \"" + t->get<std::string>() + "\"");
                    continue;
                }
                std::shared_ptr<Component> c = type->create();
                for (auto it = cj.begin(); it != cj.end(); ++it) {
                    const std::string& k = it.key();
                    if (k.empty() || k[0] == '$' || k == "type") continue;
                    auto [file, ptr] = Where(cj, k);
                    ctx.file = file.empty() ? ctx.file : file;
                    if (k == "enabled") {
                        if (it->is_boolean())
                            c->enabled_ = it->get<bool>();
                        else
                            err(cj, k, "\"enabled\" is true or false, found " + JsonTypeName(*it));
                        continue;
                    }
                    // Fields are found by their reflected names. An unknown one is reported and
                    // the component's other fields are still read.
                    const FieldInfo* f = type->FindField(k);
                    if (!f) {
                        err(cj, k, type->name + " has no field \"" + k + "\"");
                        continue;
                    }
                    f->read(c.get(), it.value(), ctx, ptr);
                }
                // Attached only now, so the object receives a component whose fields already hold
                // the values from the file.
                obj->AttachComponent(std::move(c), *type);
            }
        }
        if (auto kids = n.find("children"); kids != n.end() && kids->is_array()) {
            for (const Json& kj : *kids) {
                auto child = build(kj);
                // A child that failed has already reported why. Its siblings are still built, so
                // their errors show up in the same run.
                if (!child) continue;
                // The child points back with a plain pointer, while the parent's list holds the
                // shared pointer that keeps the child alive.
                child->parent_ = obj.get();
                obj->children_.push_back(std::move(child));
            }
        }
        return obj;
    };
    // Marks where this tree's unresolved references begin, so dropping them leaves those of
    // earlier trees in the same context alone.
    size_t pendingBefore = ctx.PendingCount();
    auto root = build(node);
    if (ctx.errors.size() != errorsBefore && !ctx.buildPastErrors) {
        // The half-built tree goes away now; references into its fields must not be written later.
        ctx.DropPendingAfter(pendingBefore);
        return nullptr;
    }
    return root;
}

std::vector<ContentError> ContentLibrary::CheckScene(const std::string& name) {
    std::vector<Json> objects;
    std::vector<ContentError> errors;
    // The objects that did expand are built too, so one bad template does not hide the rest.
    ExpandScene(name, objects, errors);
    LoadContext ctx;
    // Keeps trees with errors, so references in their remaining parts are checked as well.
    ctx.buildPastErrors = true;
    // Owns the trees until references are resolved, which writes into their fields; `roots` holds
    // only plain pointers to them.
    std::vector<std::shared_ptr<SceneObject>> built;
    for (auto& o : objects)
        if (auto b = Build(o, ctx)) built.push_back(b);
    std::vector<SceneObject*> roots;
    for (auto& b : built)
        roots.push_back(b.get());
    // Done once after all objects exist, since a reference may lead to an object that comes later
    // in the scene.
    ctx.ResolveReferences(roots);
    errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
    DropRepeatedErrors(errors);
    return errors;
}

// Unlike CheckScene, this builds nothing when the expansion fails, because there are no other root
// objects left to check.
std::vector<ContentError> ContentLibrary::CheckTemplate(const std::string& name) {
    Json object;
    std::vector<ContentError> errors;
    if (ExpandTemplate(name, object, errors)) {
        LoadContext ctx;
        ctx.buildPastErrors = true;
        auto b = Build(object, ctx);
        if (b) {
            ctx.root = b.get();
            ctx.ResolveReferences({b.get()});
        }
        errors.insert(errors.end(), ctx.errors.begin(), ctx.errors.end());
    }
    DropRepeatedErrors(errors);
    return errors;
}

std::vector<ContentError> ContentLibrary::CheckAll() {
    std::vector<ContentError> all;
    {
        // Held only for the copy, because the calls below take the same mutex themselves.
        std::lock_guard lock(mutex_);
        all = indexErrors_;
    }
    for (const std::string& name : SceneNames()) {
        auto errors = CheckScene(name);
        all.insert(all.end(), errors.begin(), errors.end());
    }
    for (const std::string& name : TemplateNames()) {
        auto errors = CheckTemplate(name);
        all.insert(all.end(), errors.begin(), errors.end());
    }
    // A broken file appears both in the index errors and in its own check, and a faulty template
    // turns up again in each scene that uses it.
    DropRepeatedErrors(all);
    return all;
}

}  // namespace engine
