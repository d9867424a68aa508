/*
 * Splits an address at its last colon, so the colons inside a bracketed IPv6 host stay with the
 * host, and writes the results only once both halves have passed.
 */
#include "servers/shared/HostPort.h"

#include <exception>

namespace servers {

bool SplitHostPort(const std::string& text, std::string& host, int& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string name = text.substr(0, colon);
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    int number = -1;
    try {
        size_t used = 0;
        number = std::stoi(text.substr(colon + 1), &used);
        // stoi stops at the first non-digit: "80x" uses two of three characters and is refused.
        if (used != text.size() - colon - 1) number = -1;
    } catch (const std::exception&) {
        number = -1;
    }
    if (number < 0 || number > 65535) return false;
    host = name;
    port = number;
    return true;
}

}  // namespace servers
