/*
 * Holds the name tables that scene content is resolved against. Component types belong to a
 * TypeRegistry instance, while layers and tags live in function-local statics shared by the whole
 * process and built on first use.
 */
#include "engine/scene/TypeRegistry.h"

#include <array>
#include <set>

namespace engine {

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

// The names come out sorted, since the map is ordered.
std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : types_)
        out.push_back(n);
    return out;
}

namespace layers {
namespace {
std::array<std::string, 32>& Table() {
    static std::array<std::string, 32> t = [] {
        std::array<std::string, 32> a;
        a[0] = "Default";
        return a;
    }();
    return t;
}
}  // namespace

// Defining the same name at the same index again succeeds, so registration can be repeated. A name
// already held by another index is refused, which keeps FromName unambiguous.
bool Define(int index, const std::string& name) {
    if (index < 0 || index >= 32 || name.empty()) return false;
    auto& t = Table();
    if (!t[index].empty() && t[index] != name) return false;
    for (int i = 0; i < 32; ++i)
        if (i != index && t[i] == name) return false;
    t[index] = name;
    return true;
}

int FromName(std::string_view name) {
    auto& t = Table();
    // Unnamed slots are skipped, so an empty name gives -1 and not the first free slot.
    for (int i = 0; i < 32; ++i)
        if (!t[i].empty() && t[i] == name) return i;
    return -1;
}

std::string Name(int index) {
    return index >= 0 && index < 32 ? Table()[index] : std::string();
}

uint32_t Mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names) {
        int i = FromName(n);
        // "Default" sets bit 0 and a name at index 3 sets bit 3, together 1 + 8 = 9.
        if (i >= 0) m |= 1u << i;
    }
    return m;
}
}  // namespace layers

namespace tags {
namespace {
std::set<std::string, std::less<>>& Set() {
    static std::set<std::string, std::less<>> s{"Untagged"};
    return s;
}
}  // namespace
void Define(const std::string& tag) {
    Set().insert(tag);
}
bool IsKnown(std::string_view tag) {
    return Set().count(tag) > 0;
}
bool AnyDefined() {
    // "Untagged" is in the set from the start, so a size of 1 means no other tag was defined.
    return Set().size() > 1;
}
}  // namespace tags

}  // namespace engine
