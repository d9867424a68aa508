// A particle effect: emits particles over time and in bursts, moves them, and colours and sizes them over
// their life; the renderer draws them as camera-facing billboards. The simulation runs in every-frame
// hooks, headless too, so game rules that ask whether an effect is playing work without a window.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"

namespace engine::render {

struct ParticleBurst {
    float time = 0;  // seconds into each cycle
    int count = 10;
    static void Describe(Describer<ParticleBurst>& d) {
        d.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
    }
};

struct ColorKey {
    float time = 0;  // 0..1 of the particle's life
    Vec4 color{1};
    static void Describe(Describer<ColorKey>& d) {
        d.Field("time", &ColorKey::time).Field("color", &ColorKey::color);
    }
};

struct FloatKey {
    float time = 0;  // 0..1 of the particle's life
    float value = 1;
    static void Describe(Describer<FloatKey>& d) {
        d.Field("time", &FloatKey::time).Field("value", &FloatKey::value);
    }
};

struct Particle {
    Vec3 position;  // world space, or the emitter's space when not simulating in world space
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float rotation = 0;  // degrees about the view axis
    Vec4 color{1};
};

class ParticleEmitter : public Component {
public:
    float duration = 5;  // seconds of one cycle
    bool looping = true;
    bool playOnStart = true;
    float startLifetime = 2;  // seconds
    float startSpeed = 5;     // metres per second
    float startSize = 1;      // metres
    Vec4 startColor{1};
    float variation = 0.2f;   // random spread of lifetime, speed and size, as a fraction
    float emissionRate = 10;  // particles per second
    std::vector<ParticleBurst> bursts;
    int maxParticles = 1000;
    float gravity = 0;       // multiples of 9.81 m/s^2 downward
    float drag = 0;          // fraction of speed lost per second
    float coneAngle = 25;    // half-angle in degrees around the emitter's +z
    float radius = 0;        // particles start anywhere within this sphere
    bool worldSpace = true;  // false: particles move with the emitter
    bool randomRotation = true;
    bool additive = false;                // glow (fire, flashes) instead of covering (smoke, dust)
    std::vector<ColorKey> colorOverLife;  // multiplies startColor; empty: constant
    std::vector<FloatKey> sizeOverLife;   // multiplies the start size; empty: constant

    void Play();
    // Stops emitting; particles already alive finish their lives.
    void Stop();
    void StopAndClear();
    void Clear() { particles_.clear(); }
    void Emit(int count);
    // Playing from Play until Stop, or until a non-looping cycle has ended and its particles are gone.
    bool IsPlaying() const { return playing_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& Particles() const { return particles_; }
    float CycleTime() const { return cycleTime_; }
    void SetEmissionRate(float rate) { emissionRate = rate; }
    void SetStartSpeed(float speed) { startSpeed = speed; }

    // Advances the simulation; the every-frame hook calls it with the frame time.
    void Simulate(float dt);
    // The most particles allowed now: maxParticles scaled by the quality level's budget.
    int Budget() const;

    void OnCreated() override;
    void OnEnabled() override;
    void OnFrame() override;

    static void Describe(Describer<ParticleEmitter>& d);

    static Vec4 ColorAt(const std::vector<ColorKey>& keys, float t);
    static float ValueAt(const std::vector<FloatKey>& keys, float t);

private:
    float Random01();
    void Spawn(const Mat4& world, const Quat& worldRotation);
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool started_ = false;
    float cycleTime_ = 0;
    float emitAccumulator_ = 0;
    uint32_t rng_ = 0;
};

}  // namespace engine::render
