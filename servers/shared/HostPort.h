// "HOST:PORT" as the servers' flags and configuration files write an address; an IPv6 host may stand in
// brackets ("[::1]:5150").
#pragma once

#include <string>

namespace servers {

// Splits `text` into its host (brackets taken off) and a port of 0 to 65535; false, with `host` and
// `port` untouched, when there is no host, no colon or no such port.
bool SplitHostPort(const std::string& text, std::string& host, int& port);

}  // namespace servers
