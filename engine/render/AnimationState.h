// A small state machine for animated figures and props: named states with a length, transitions guarded
// by integer, float, bool and trigger parameters (and optionally by how far the current state has
// played), all described in scene data. Entering a state plays the keyframe clip of the same name (or the
// state's `clip`) when the object has a KeyframeAnimation.
//
//   "parameters":  [{"name": "VehicleHit", "type": "bool"}, {"name": "X", "type": "float", "value": 0.5}]
//   "states":      [{"name": "Idle", "length": 1, "loop": true}, {"name": "Death", "length": 2}]
//   "transitions": [{"from": "*", "to": "Death", "conditions": [{"parameter": "VehicleHit", "op": "true"}]}]
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace engine::render {

struct AnimationParameter {
    std::string name;
    std::string type = "float";  // int, float, bool, trigger
    float value = 0;             // the starting value (non-zero is true for bool)
    static void Describe(Describer<AnimationParameter>& d) {
        d.Field("name", &AnimationParameter::name)
            .Field("type", &AnimationParameter::type)
            .Field("value", &AnimationParameter::value);
    }
};

struct AnimationStateRow {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = true;
    float speed = 1;
    std::string clip;  // keyframe clip to play on entry; empty: the clip named like the state, if any
    static void Describe(Describer<AnimationStateRow>& d) {
        d.Field("name", &AnimationStateRow::name)
            .Field("length", &AnimationStateRow::length)
            .Field("loop", &AnimationStateRow::loop)
            .Field("speed", &AnimationStateRow::speed)
            .Field("clip", &AnimationStateRow::clip);
    }
};

struct AnimationCondition {
    std::string parameter;
    std::string op = "true";  // true, false (bools and triggers), ==, !=, >, <, >=, <=
    float value = 0;
    static void Describe(Describer<AnimationCondition>& d) {
        d.Field("parameter", &AnimationCondition::parameter)
            .Field("op", &AnimationCondition::op)
            .Field("value", &AnimationCondition::value);
    }
};

struct AnimationTransition {
    std::string from = "*";  // a state name, or "*" for any state but `to`
    std::string to;
    std::vector<AnimationCondition> conditions;
    float exitTime = -1;  // when >= 0, fires only once the state's normalized time has reached it
    static void Describe(Describer<AnimationTransition>& d) {
        d.Field("from", &AnimationTransition::from)
            .Field("to", &AnimationTransition::to)
            .Field("conditions", &AnimationTransition::conditions)
            .Field("exitTime", &AnimationTransition::exitTime);
    }
};

class AnimationState : public Component {
public:
    std::vector<AnimationParameter> parameters;
    std::vector<AnimationStateRow> states;
    std::vector<AnimationTransition> transitions;
    std::string defaultState;  // empty: the first state
    float speed = 1;

    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetBool(const std::string& name, bool value);
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    int GetInteger(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    bool GetBool(const std::string& name) const;

    // Jumps to a state at once; false (and a warning) when there is no such state.
    bool Play(const std::string& state);
    void PlayState(std::string state) { Play(state); }
    // The play state: the current state's name and how far it has played (1 = one length; looping
    // states keep counting, so the whole part is the number of loops done).
    const std::string& CurrentState() const { return current_; }
    float NormalizedTime() const;
    bool IsInState(const std::string& state) const { return current_ == state; }

    // Advances time and takes at most one transition; the every-frame hook calls it.
    void Advance(float dt);

    void OnCreated() override;
    void OnFrame() override;

    static void Describe(Describer<AnimationState>& d) {
        d.Field("parameters", &AnimationState::parameters)
            .Field("states", &AnimationState::states)
            .Field("transitions", &AnimationState::transitions)
            .Field("defaultState", &AnimationState::defaultState)
            .Field("speed", &AnimationState::speed);
        d.Method("Play", &AnimationState::PlayState)
            .Method("SetTrigger", &AnimationState::SetTriggerByName)
            .Method("ResetTrigger", &AnimationState::ResetTriggerByName);
    }

private:
    void SetTriggerByName(std::string name) { SetTrigger(name); }
    void ResetTriggerByName(std::string name) { ResetTrigger(name); }
    struct Value {
        std::string type;
        float number = 0;
    };
    Value* Param(const std::string& name, const char* type);
    const Value* Param(const std::string& name) const;
    void EnsureParameters();
    const AnimationStateRow* Row(const std::string& name) const;
    bool Holds(const AnimationCondition& c) const;
    void Enter(const AnimationStateRow& row);

    std::map<std::string, Value, std::less<>> values_;
    std::vector<std::string> declared_;  // parameter names already taken into values_
    std::set<std::string> warned_;
    std::string current_;
    float stateTime_ = 0;
};

}  // namespace engine::render
