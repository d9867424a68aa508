/*
 * Sends each log entry to standard error, if its level is high enough, and to all registered
 * listeners. One mutex guards the echo level, the listener table and delivery, so entries from
 * several threads go out one at a time. LogCapture is a listener that stores what it receives
 * until it is destroyed.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {
struct LogState {
    std::mutex mutex;  // service clients may log from their I/O threads
    LogLevel echo = LogLevel::Info;
    std::map<int, std::function<void(const LogEntry&)>> listeners;
    int nextId = 1;
};
// Built on first use, so logging also works while other static objects are being constructed.
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "";
}
}  // namespace

namespace log {
// Listeners run with the mutex held, so a listener must not log, add or remove listeners itself:
// the mutex is not recursive.
void Write(LogLevel level, const std::string& text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Relies on the enum running from Info up to Error.
    if (level >= s.echo) std::fprintf(stderr, "[%s] %s\n", Prefix(level), text.c_str());
    LogEntry e{level, text};
    for (auto& [id, l] : s.listeners)
        l(e);
}
void Info(const std::string& text) {
    Write(LogLevel::Info, text);
}
void Warning(const std::string& text) {
    Write(LogLevel::Warning, text);
}
void Error(const std::string& text) {
    Write(LogLevel::Error, text);
}
void SetEchoLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().echo = level;
}
int AddListener(std::function<void(const LogEntry&)> listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.listeners[id] = std::move(listener);
    return id;
}
void RemoveListener(int id) {
    std::lock_guard lock(State().mutex);
    State().listeners.erase(id);
}
}  // namespace log

LogCapture::LogCapture() {
    id_ = log::AddListener([this](const LogEntry& e) { entries_.push_back(e); });
}
// Unregistering waits for a delivery in progress, so no entry arrives once the vector is being
// destroyed.
LogCapture::~LogCapture() {
    log::RemoveListener(id_);
}

bool LogCapture::Contains(LogLevel level, const std::string& fragment) const {
    for (auto& e : entries_)
        if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
    return false;
}
bool LogCapture::Contains(const std::string& fragment) const {
    for (auto& e : entries_)
        if (e.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
