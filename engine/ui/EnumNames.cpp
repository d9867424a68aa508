/*
 * Looks scene values up in the enum's table by exact name or by number. When nothing matches, the
 * caller's value stays as it was and the error lists the accepted names.
 */
#include "engine/ui/EnumNames.h"

namespace engine::ui {

void ReadEnumByName(int& value, const EnumTable& table, const Json& j, LoadContext& ctx,
                    const std::string& p) {
    std::string names;
    for (auto& [n, v] : table)
        names += (names.empty() ? "\"" : ", \"") + n + "\"";
    if (j.is_string()) {
        for (auto& [n, v] : table)
            if (n == j.get<std::string>()) {
                value = v;
                return;
            }
        ctx.Error(p, "\"" + j.get<std::string>() + "\" is not one of " + names);
        return;
    }
    if (j.is_number_integer()) {
        for (auto& [n, v] : table)
            if (v == j.get<int>()) {
                value = v;
                return;
            }
        ctx.Error(p, std::to_string(j.get<long long>()) + " is out of range; use one of " + names);
        return;
    }
    ctx.Error(p, "expected one of " + names + ", found " + JsonTypeName(j));
}

Json WriteEnumName(int value, const EnumTable& table) {
    // The first match wins, so if two names share a number, the earlier one is saved.
    for (auto& [n, v] : table)
        if (v == value) return n;
    return value;
}

}  // namespace engine::ui
