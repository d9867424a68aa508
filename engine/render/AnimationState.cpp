/*
 * Runs a state machine described in data: Advance moves the state clock on, tests the transitions
 * in list order and hands the winning row to Enter, which resets the clock and starts a clip.
 * Declared parameters are copied into one table of floats that the setters write and Holds reads;
 * after that a parameter's type matters only for triggers, which a fired transition clears. The
 * table is brought up to date on use, so parameters and states may be added after creation.
 */
#include "engine/render/AnimationState.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/KeyframeAnimation.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine::render {

namespace {
std::string OwnerName(const Component& c) {
    SceneObject* o = ComponentOwner(&c);
    return o ? o->Name() : std::string("(detached)");
}
}  // namespace

// Parameters declared in data (or added by code after creation) join the table with their starting
// value; values already set are kept.
void AnimationState::EnsureParameters() {
    // Only the names and their order are compared, so editing the type or starting value of a
    // parameter already taken in changes nothing here.
    if (declared_.size() == parameters.size()) {
        bool same = true;
        for (size_t i = 0; i < parameters.size() && same; ++i)
            same = declared_[i] == parameters[i].name;
        if (same) return;
    }
    declared_.clear();
    for (const AnimationParameter& p : parameters) {
        declared_.push_back(p.name);
        // A name used before it was declared has a warning on record; its makeshift entry is
        // replaced by the declared type and starting value, while other existing entries keep
        // their current number.
        if (values_.count(p.name) && !warned_.count(p.name)) continue;
        Value v{p.type, p.value};
        if (p.type == "int") v.number = std::round(p.value);
        if (p.type == "bool" || p.type == "trigger") v.number = p.value != 0 ? 1.0f : 0.0f;
        if (p.type != "int" && p.type != "float" && p.type != "bool" && p.type != "trigger")
            log::Warning("animation parameter \"" + p.name + "\" has type \"" + p.type +
                         "\"; expected int, float, bool or trigger");
        values_[p.name] = v;
    }
}

// `type` serves only a newly made entry; an existing one keeps its own, so SetTrigger on a
// declared bool sets it to 1 and no transition clears it. The result is never null, which the
// setters rely on.
AnimationState::Value* AnimationState::Param(const std::string& name, const char* type) {
    EnsureParameters();
    auto it = values_.find(name);
    if (it == values_.end()) {
        // Kept anyway, so a later read sees what was written; the warning names the missing entry.
        if (warned_.insert(name).second)
            log::Warning("animation on \"" + OwnerName(*this) + "\" has no parameter \"" + name + "\"");
        it = values_.emplace(name, Value{type, 0}).first;
    }
    return &it->second;
}

const AnimationState::Value* AnimationState::Param(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

void AnimationState::SetInteger(const std::string& name, int value) {
    Param(name, "int")->number = static_cast<float>(value);
}
void AnimationState::SetFloat(const std::string& name, float value) {
    Param(name, "float")->number = value;
}
void AnimationState::SetBool(const std::string& name, bool value) {
    Param(name, "bool")->number = value ? 1.0f : 0.0f;
}
// A trigger stays set until a transition that tests it fires or ResetTrigger is called, however
// many frames that takes.
void AnimationState::SetTrigger(const std::string& name) {
    Param(name, "trigger")->number = 1;
}
void AnimationState::ResetTrigger(const std::string& name) {
    Param(name, "trigger")->number = 0;
}
int AnimationState::GetInteger(const std::string& name) const {
    const_cast<AnimationState*>(this)->EnsureParameters();
    const Value* v = Param(name);
    return v ? static_cast<int>(std::lround(v->number)) : 0;
}
float AnimationState::GetFloat(const std::string& name) const {
    const_cast<AnimationState*>(this)->EnsureParameters();
    const Value* v = Param(name);
    return v ? v->number : 0;
}
bool AnimationState::GetBool(const std::string& name) const {
    const_cast<AnimationState*>(this)->EnsureParameters();
    const Value* v = Param(name);
    return v && v->number != 0;
}

const AnimationStateRow* AnimationState::Row(const std::string& name) const {
    for (const AnimationStateRow& r : states)
        if (r.name == name) return &r;
    return nullptr;
}

void AnimationState::OnCreated() {
    EnsureParameters();
    // Does nothing once a state is current, so a Play made earlier is not undone. Advance comes
    // back here when states were added later.
    if (current_.empty()) {
        const AnimationStateRow* start =
            defaultState.empty() ? (states.empty() ? nullptr : &states.front()) : Row(defaultState);
        if (!start && !defaultState.empty())
            log::Warning("animation on \"" + OwnerName(*this) + "\" has no default state \"" + defaultState +
                         "\"");
        if (start) Enter(*start);
    }
}

bool AnimationState::Play(const std::string& state) {
    const AnimationStateRow* row = Row(state);
    if (!row) {
        log::Warning("animation on \"" + OwnerName(*this) + "\" has no state \"" + state + "\"");
        return false;
    }
    Enter(*row);
    return true;
}

void AnimationState::Enter(const AnimationStateRow& row) {
    current_ = row.name;
    stateTime_ = 0;
    SceneObject* o = ComponentOwner(this);
    if (auto* clips = o ? o->Get<KeyframeAnimation>() : nullptr) {
        const std::string& clip = row.clip.empty() ? row.name : row.clip;
        if (clips->FindClip(clip)) clips->PlayClip(clip);
    }
}

float AnimationState::NormalizedTime() const {
    const AnimationStateRow* row = Row(current_);
    if (!row) return 0;
    // Length 2 at 5 seconds gives 2.5 when looping and 1 otherwise, so only looping states can
    // reach an exitTime above 1. A length of zero or less counts as fully played.
    float t = row->length > 0 ? stateTime_ / row->length : 1;
    return row->loop ? t : std::min(t, 1.0f);
}

bool AnimationState::Holds(const AnimationCondition& c) const {
    const Value* v = Param(c.parameter);
    // A parameter missing from the table reads as 0, so "false" and "== 0" hold for it. An unknown
    // op ends in false and blocks its transition.
    float x = v ? v->number : 0;
    const std::string& op = c.op;
    if (op == "true") return x != 0;
    if (op == "false") return x == 0;
    if (op == "==") return x == c.value;
    if (op == "!=") return x != c.value;
    if (op == ">") return x > c.value;
    if (op == "<") return x < c.value;
    if (op == ">=") return x >= c.value;
    if (op == "<=") return x <= c.value;
    return false;
}

void AnimationState::OnFrame() {
    Advance(Time().deltaTime);
}

void AnimationState::Advance(float dt) {
    EnsureParameters();
    if (current_.empty() && !states.empty()) OnCreated();
    const AnimationStateRow* row = Row(current_);
    if (row) stateTime_ += dt * speed * row->speed;
    float norm = NormalizedTime();
    for (const AnimationTransition& t : transitions) {
        // "*" skips transitions into the current state, which would otherwise restart it every
        // frame while the conditions hold; naming the state in `from` allows such a restart.
        bool fromHere = t.from == current_ || (t.from == "*" && t.to != current_);
        if (!fromHere) continue;
        if (t.exitTime >= 0 && norm < t.exitTime) continue;
        bool ok = true;
        for (const AnimationCondition& c : t.conditions)
            ok = ok && Holds(c);
        if (!ok) continue;
        const AnimationStateRow* next = Row(t.to);
        if (!next) {
            if (warned_.insert("->" + t.to).second)
                log::Warning("animation on \"" + OwnerName(*this) +
                             "\" has a transition to a missing state \"" + t.to + "\"");
            continue;
        }
        // Triggers are used up by the transition they fire.
        for (const AnimationCondition& c : t.conditions) {
            auto it = values_.find(c.parameter);
            if (it != values_.end() && it->second.type == "trigger") it->second.number = 0;
        }
        Enter(*next);
        // Stopping here matters: norm belongs to the state just left, so further transitions would
        // be tested against the wrong time.
        break;
    }
}

}  // namespace engine::render
