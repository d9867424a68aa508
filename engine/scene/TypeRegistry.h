// Component types by name, for scene files, the state dump and bindings. Each module registers its own
// components in one function (RegisterPhysicsComponents and so on), called by the app and by tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine {

class TypeRegistry {
public:
    template <class T>
    void Register(const std::string& name) {
        TypeInfo& t = TypeOf<T>();
        t.name = name;
        t.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
        types_[name] = &t;
    }
    const TypeInfo* Find(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, const TypeInfo*, std::less<>> types_;
};

// Physics layers by name (32 at most). "Default" is layer 0; modules and the game add their own.
namespace layers {
// Registers `name` at `index`; returns false when the index is taken by another name or out of range.
bool Define(int index, const std::string& name);
// The layer's index, or -1 for an unknown name.
int FromName(std::string_view name);
std::string Name(int index);
// Bit mask of the named layers; unknown names add nothing.
uint32_t Mask(std::initializer_list<std::string_view> names);
constexpr uint32_t kAll = 0xffffffffu;
}  // namespace layers

// Object tags. "Untagged" always exists; the game defines its vocabulary. Content naming an unknown tag
// is an error once any tag besides "Untagged" has been defined.
namespace tags {
void Define(const std::string& tag);
bool IsKnown(std::string_view tag);
bool AnyDefined();
}  // namespace tags

}  // namespace engine
