// The content library: scene and template files (JSON) under the content folder.
//
// Scene file:     {"scene": "Training Range", "objects": [ object, ... ]}
// Template file:  {"template": "Kamikaze Drone", "base": "Drone Base" (optional), "object": object}
// Object:         {"name": "...", "tag": "Untagged", "layer": "Default", "active": true,
//                  "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//                  "components": [{"type": "TypeName", "enabled": true, field: value, ...}],
//                  "children": [ object, ... ],
//                  "template": "Name" (optional: this object is an instance of a template, whose
//                  values its own keys override)}
//
// Overrides (an instance over its template, a template over its base) merge by one rule: plain keys are
// replaced; the n-th component of a type merges into the n-th component of that type (extra ones are
// added); children merge by name (new names are added).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine {

class TypeRegistry;
class SceneObject;
class Scene;

enum class ContentKind { Scene, Template };

class ContentLibrary {
public:
    ContentLibrary(std::string dir, TypeRegistry& types);

    const std::string& Dir() const { return dir_; }
    // Indexes scenes/ and templates/ below the content folder. Index errors (unreadable files, two
    // files with the same name) are kept for CheckAll.
    void Rescan();
    std::vector<std::string> SceneNames() const;
    std::vector<std::string> TemplateNames() const;
    bool HasScene(const std::string& name) const;
    bool HasTemplate(const std::string& name) const;
    // The file a scene was read from, relative to the content folder ("scenes/training-range.json"), or
    // what stands in for one for a scene given in code; empty for no such scene.
    std::string SceneFile(const std::string& name) const;

    // Indexes one file's text as Rescan indexes each file on disk (its faults are kept for CheckAll and
    // for whatever uses it). Returns the name it is known by.
    std::string AddFileText(ContentKind kind, const std::string& file, std::string_view text);
    // Makes this library hold the same scenes and templates as `other`, sharing their parsed files rather
    // than copying them (a variant of a content set, e.g. one file added or replaced, costs no parse).
    void ShareEntriesOf(const ContentLibrary& other);
    // Adds a scene or template given as JSON in code (tests, generated content).
    void AddScene(const std::string& name, Json scene, const std::string& file = "(code)");
    void AddTemplate(const std::string& name, Json templ, const std::string& file = "(code)");

    // The scene's root objects with every template expanded: pure data, safe on a worker thread. On
    // errors returns false and `objects` holds just the roots that expanded cleanly.
    bool ExpandScene(const std::string& name, std::vector<Json>& objects, std::vector<ContentError>& errors);
    // The template's object with its base chain and nested instances expanded.
    bool ExpandTemplate(const std::string& name, Json& object, std::vector<ContentError>& errors);
    // Builds an object tree from expanded JSON: not in any scene yet, no hooks run, references deferred
    // into `ctx`. Returns null when the tree has errors.
    std::shared_ptr<SceneObject> Build(const Json& object, LoadContext& ctx);

    // Validates every scene and template: expands each and builds it without running anything. Every
    // fault is listed once, not just the first of each file.
    std::vector<ContentError> CheckAll();
    std::vector<ContentError> CheckScene(const std::string& name);
    std::vector<ContentError> CheckTemplate(const std::string& name);

private:
    struct Entry {
        std::string file;
        std::shared_ptr<const Json> data;  // the file as read; never changed, so libraries may share it
        bool loaded = false;
        std::vector<ContentError> errors;  // why it could not be used
    };
    // Keys reserved for the loader make an entry unusable, like a file that does not parse.
    static Entry MakeEntry(const std::string& file, Json data, std::vector<ContentError> errors);
    // One scene's or template's expansion.
    struct Expansion {
        std::set<std::string> failed;  // templates already reported
        size_t objects = 0;
        bool tooMany = false;
    };
    std::string IndexLocked(ContentKind kind, const std::string& file, const std::string& stem, Json data,
                            std::vector<ContentError> errors);
    bool ExpandObject(Json& object, std::vector<ContentError>& errors, int depth, Expansion& x);
    bool ExpandTemplateLocked(const std::string& name, Json& object, std::vector<ContentError>& errors,
                              int depth, Expansion& x);

    std::string dir_;
    TypeRegistry& types_;
    mutable std::mutex mutex_;
    std::map<std::string, Entry> scenes_;
    std::map<std::string, Entry> templates_;
    std::vector<ContentError> indexErrors_;
};

}  // namespace engine
