#include "engine/scene/JsonText.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

// Builds the tree like the library's own reader, but knows the JSON pointer of the value being read, so a
// fault can be placed, and stops at the depth limit instead of recursing on.
class Builder final : public Json::json_sax_t {
public:
    explicit Builder(Json& root) : root_(root) {}

    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    bool number_integer(number_integer_t v) override { return Add(v); }
    bool number_unsigned(number_unsigned_t v) override { return Add(v); }
    bool number_float(number_float_t v, const string_t&) override {
        if (!std::isfinite(v)) return Fail("a number is out of range");
        return Add(v);
    }
    bool string(string_t& v) override { return Add(std::move(v)); }
    bool binary(binary_t& v) override { return Add(Json::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool key(string_t& k) override {
        frames_.back().key = k;
        frames_.back().haveKey = true;
        return true;
    }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        errorPosition_ = position;
        if (message_.empty()) {
            std::string what = e.what();
            // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." reads
            // better without the library's tag.
            if (auto close = what.find("] ");
                what.rfind("[json.exception.", 0) == 0 && close != std::string::npos)
                what = what.substr(close + 2);
            if (e.id == 406)
                message_ = "a number is out of range (" + token + ")";
            else
                message_ = "not valid JSON: " + what;
        }
        pointer_ = Pointer();
        return false;
    }

    const std::string& Message() const { return message_; }
    const std::string& FaultPointer() const { return pointer_; }
    size_t FaultPosition() const { return errorPosition_; }
    bool DepthFault() const { return depthFault_; }

private:
    struct Frame {
        Json* node;
        std::string key;       // objects: the key being read ...
        bool haveKey = false;  // ... until its value is complete
    };

    // Where the next value goes.
    Json* Slot() {
        if (frames_.empty()) return &root_;
        Frame& f = frames_.back();
        if (f.node->is_array()) {
            f.node->push_back(nullptr);
            return &f.node->back();
        }
        return &(*f.node)[f.key];
    }
    bool Add(Json v) {
        *Slot() = std::move(v);
        if (!frames_.empty()) frames_.back().haveKey = false;
        return true;
    }
    bool Open(Json empty) {
        if (static_cast<int>(frames_.size()) >= kMaxJsonDepth) {
            depthFault_ = true;
            return Fail("the JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        }
        Json* slot = Slot();
        *slot = std::move(empty);
        frames_.push_back({slot, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        if (!frames_.empty()) frames_.back().haveKey = false;
        return true;
    }
    bool Fail(std::string message) {
        message_ = std::move(message);
        errorPosition_ = std::string::npos;
        pointer_ = Pointer();
        return false;
    }
    // The pointer of the value being read now.
    std::string Pointer() const {
        std::string p;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            // Outer arrays already hold the element being read; the innermost one not yet.
            bool last = i + 1 == frames_.size();
            if (f.node->is_array())
                p += "/" + std::to_string(f.node->size() - (last ? 0 : 1));
            else if (f.haveKey)
                p += "/" + EscapePointer(f.key);
        }
        return p;
    }

    Json& root_;
    std::vector<Frame> frames_;
    std::string message_;
    std::string pointer_;
    size_t errorPosition_ = std::string::npos;
    bool depthFault_ = false;
};

std::string LineAndColumn(std::string_view text, size_t position) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool ParseJsonText(std::string_view text, const std::string& file, Json& out,
                   std::vector<ContentError>& errors) {
    out = Json();
    Builder builder(out);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception& e) {
        // The reader reports every fault through the builder; this is only a guard.
        errors.push_back({file, "", std::string("not valid JSON: ") + e.what()});
        return false;
    }
    if (ok) return true;
    std::string message = builder.Message().empty() ? "not valid JSON" : builder.Message();
    // Syntax errors say where they are; the others are placed by their pointer and a line.
    if (message.find(" at line ") == std::string::npos && builder.FaultPosition() != std::string::npos)
        message += " (" + LineAndColumn(text, builder.FaultPosition()) + ")";
    errors.push_back({file, builder.FaultPointer(), message});
    return false;
}

bool ReadJsonFile(const std::string& path, const std::string& file, Json& out,
                  std::vector<ContentError>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({file, "", "the file cannot be read"});
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        errors.push_back({file, "", "the file cannot be read"});
        return false;
    }
    return ParseJsonText(ss.str(), file, out, errors);
}

}  // namespace engine
