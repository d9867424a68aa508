// The engine's log: information, warnings and errors. Nothing in the game depends on what is logged;
// tests capture it to check that a diagnostic was given.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

namespace log {
void Info(const std::string& text);
void Warning(const std::string& text);
void Error(const std::string& text);
void Write(LogLevel level, const std::string& text);

// Lowest level printed to standard error (default Info; tests and --headless runs may raise it).
void SetEchoLevel(LogLevel level);
// A listener sees every entry, whatever the echo level. Returns an id for RemoveListener.
int AddListener(std::function<void(const LogEntry&)> listener);
void RemoveListener(int id);
}  // namespace log

// Collects log entries while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    // True when some entry at `level` contains `fragment`.
    bool Contains(LogLevel level, const std::string& fragment) const;
    bool Contains(const std::string& fragment) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    int id_;
};

}  // namespace engine
