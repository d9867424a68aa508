// Widget enums read from scene data by name ("Center", "Radial") as well as by number, so a typo is a
// load error instead of a silently wrong layout.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Reflection.h"

namespace engine::ui {

using EnumTable = std::vector<std::pair<std::string, int>>;

void ReadEnumByName(int& value, const EnumTable& table, const Json& j, LoadContext& ctx,
                    const std::string& p);
Json WriteEnumName(int value, const EnumTable& table);

// The codec of an enum E whose names come from `const EnumTable& EnumNamesOf(E)` next to it:
//   template <> struct engine::ValueCodec<MyEnum> : ui::NamedEnumCodec<MyEnum> {};
template <class E>
struct NamedEnumCodec {
    static void Read(E& v, const Json& j, LoadContext& ctx, const std::string& p) {
        int i = static_cast<int>(v);
        ReadEnumByName(i, EnumNamesOf(E{}), j, ctx, p);
        v = static_cast<E>(i);
    }
    static Json Write(const E& v, const SaveContext&) {
        return WriteEnumName(static_cast<int>(v), EnumNamesOf(E{}));
    }
};

}  // namespace engine::ui
