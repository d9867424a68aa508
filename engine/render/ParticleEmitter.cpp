/*
 * Simulates one effect's particles on the CPU. Each frame Simulate first ages, moves and removes
 * the living particles, then walks the emission cycle and spawns new ones, so a newborn is not
 * moved until the next step. Two flags carry the state: started_ means the cycle is still
 * emitting, while playing_ can outlast it until the last particle of a finished one-shot effect
 * has died. Timed emission and direct Emit calls both go through Spawn and stop at Budget.
 */
#include "engine/render/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderSystem.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace engine::render {

void ParticleEmitter::Describe(Describer<ParticleEmitter>& d) {
    d.Field("duration", &ParticleEmitter::duration)
        .Field("looping", &ParticleEmitter::looping)
        .Field("playOnStart", &ParticleEmitter::playOnStart)
        .Field("startLifetime", &ParticleEmitter::startLifetime)
        .Field("startSpeed", &ParticleEmitter::startSpeed)
        .Field("startSize", &ParticleEmitter::startSize)
        .Field("startColor", &ParticleEmitter::startColor)
        .Field("variation", &ParticleEmitter::variation)
        .Field("emissionRate", &ParticleEmitter::emissionRate)
        .Field("bursts", &ParticleEmitter::bursts)
        .Field("maxParticles", &ParticleEmitter::maxParticles)
        .Field("gravity", &ParticleEmitter::gravity)
        .Field("drag", &ParticleEmitter::drag)
        .Field("coneAngle", &ParticleEmitter::coneAngle)
        .Field("radius", &ParticleEmitter::radius)
        .Field("worldSpace", &ParticleEmitter::worldSpace)
        .Field("randomRotation", &ParticleEmitter::randomRotation)
        .Field("additive", &ParticleEmitter::additive)
        .Field("colorOverLife", &ParticleEmitter::colorOverLife)
        .Field("sizeOverLife", &ParticleEmitter::sizeOverLife);
    d.Method("Play", &ParticleEmitter::Play)
        .Method("Stop", &ParticleEmitter::Stop)
        .Method("StopAndClear", &ParticleEmitter::StopAndClear)
        .Method("Emit", &ParticleEmitter::Emit)
        .Method("SetEmissionRate", &ParticleEmitter::SetEmissionRate)
        .Method("SetStartSpeed", &ParticleEmitter::SetStartSpeed);
}

namespace {
// Steps a shared counter so that successive emitters get different seeds. The lowest bit is forced
// on because the xorshift in Random01 would stay at zero forever from a zero state.
uint32_t NextSeed() {
    static uint32_t counter = 0x9e3779b9u;
    counter = counter * 1664525u + 1013904223u;
    return counter | 1u;
}
}  // namespace

// Each emitter draws from its own generator so effects never shift the game's own random sequence.
float ParticleEmitter::Random01() {
    if (rng_ == 0) rng_ = NextSeed();
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result covers 0 up to but not including 1.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleEmitter::OnCreated() {
    if (rng_ == 0) rng_ = NextSeed();
}

void ParticleEmitter::OnEnabled() {
    // Switching an effect's object off and on again restarts it.
    if (playOnStart) {
        // Play returns early while the effect is running; clearing the flag first forces the cycle
        // back to its start.
        playing_ = false;
        Play();
    }
}

void ParticleEmitter::OnFrame() {
    Simulate(Time().deltaTime);
}

void ParticleEmitter::Play() {
    // With playing_ set but started_ clear, a one-shot effect is only waiting for its last
    // particles, so Play may begin a new cycle and the old particles stay.
    if (playing_ && started_) return;
    playing_ = true;
    started_ = true;
    cycleTime_ = 0;
    emitAccumulator_ = 0;
}

void ParticleEmitter::Stop() {
    playing_ = false;
    started_ = false;
}

void ParticleEmitter::StopAndClear() {
    Stop();
    particles_.clear();
}

int ParticleEmitter::Budget() const {
    float share = 1;
    if (auto* rs = GetRuntime().GetSystem<RenderSystem>()) share = rs->Quality().particleBudget;
    // Rounds down, so 1000 particles at a share of 0.25 gives 250. Without a render system the
    // share is 1, and a negative maxParticles counts as 0.
    return std::max(0, static_cast<int>(std::floor(static_cast<float>(std::max(0, maxParticles)) * share)));
}

// Works on a stopped emitter too and leaves the play state alone. Whatever exceeds the budget is
// dropped, not queued.
void ParticleEmitter::Emit(int count) {
    if (count <= 0) return;
    SceneObject& o = Object();
    Mat4 world = o.WorldMatrix();
    Quat rot = o.Rotation();
    int budget = Budget();
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < budget; ++i)
        Spawn(world, rot);
}

void ParticleEmitter::Spawn(const Mat4& world, const Quat& worldRotation) {
    // A variation of 0.2 scales the base by a factor between 0.8 and 1.2, drawn anew for each
    // property.
    auto spread = [&](float base) { return base * (1 + variation * (Random01() * 2 - 1)); };
    Particle p;
    // A direction inside the cone around +z, uniform over the cap.
    float half = std::clamp(coneAngle, 0.0f, 180.0f) * kDegToRad;
    // Drawing the cosine evenly, rather than the angle, gives equal areas of the cap equal
    // chances; an even angle would crowd particles around the axis. At 25 degrees cosT runs from 1
    // down to about 0.906.
    float cosT = 1 - Random01() * (1 - std::cos(half));
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = Random01() * 2 * kPi;
    Vec3 dir(std::cos(phi) * sinT, std::sin(phi) * sinT, cosT);
    Vec3 offset(0);
    if (radius > 0) {
        Vec3 r(Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1);
        // The random point lies in a cube reaching 1 along each axis, whose corners are sqrt(3)
        // from the centre. Scaling by 1/sqrt(3) brings those corners to the radius, so no start
        // lies outside it.
        offset = r * radius * 0.57735f;
    }
    float speed = spread(startSpeed);
    if (worldSpace) {
        p.position = Vec3(world * Vec4(offset, 1));
        p.velocity = worldRotation * dir * speed;
    } else {
        p.position = offset;
        p.velocity = dir * speed;
    }
    // A variation above 1 can make the spread negative; the floor keeps every lifetime positive.
    p.lifetime = std::max(1e-3f, spread(startLifetime));
    p.size = std::max(0.0f, spread(startSize));
    p.rotation = randomRotation ? Random01() * 360 : 0;
    p.color = startColor;
    particles_.push_back(p);
}

void ParticleEmitter::Simulate(float dt) {
    // Written as a negation so that a NaN step is rejected along with zero and negative ones.
    if (!(dt > 0)) return;
    SceneObject& o = Object();
    Vec3 down(0, -9.81f * gravity, 0);
    // Local particles are stored in the emitter's frame, so world-down must be turned into that
    // frame or gravity would tilt with the object.
    if (!worldSpace) down = glm::inverse(o.Rotation()) * down;
    // Clamped because a drag * dt above 1 would otherwise reverse the velocity.
    float keep = std::max(0.0f, 1 - drag * dt);
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity = (p.velocity + down * dt) * keep;
        p.position += p.velocity * dt;
        // Survivors are packed towards the front in place, keeping their order; w never passes i,
        // so no unread particle is overwritten.
        particles_[w++] = p;
    }
    particles_.resize(w);
    if (playing_ && !started_ && particles_.empty()) playing_ = false;
    if (!playing_ || !started_) return;
    Mat4 world = o.WorldMatrix();
    Quat rot = o.Rotation();
    int budget = Budget();
    // A zero or negative duration would give the loop below no positive step and it would never
    // finish.
    float cycle = std::max(duration, 1e-3f);
    auto emit = [&](int n) {
        for (int i = 0; i < n && static_cast<int>(particles_.size()) < budget; ++i)
            Spawn(world, rot);
    };
    auto bursts_in = [&](float from, float to, bool includeFrom) {
        for (const ParticleBurst& b : bursts)
            if ((includeFrom ? b.time >= from : b.time > from) && b.time < to) emit(b.count);
    };
    float remaining = dt;
    bool first = cycleTime_ == 0;
    // Splits a long frame at cycle ends. With a 5 s cycle at 4.9 s, a 0.3 s frame runs as 0.1 s, a
    // wrap to zero, then 0.2 s.
    while (remaining > 0) {
        float step = std::min(remaining, cycle - cycleTime_);
        bursts_in(cycleTime_, cycleTime_ + step, first);
        first = false;
        emitAccumulator_ += std::max(0.0f, emissionRate) * step;
        int n = static_cast<int>(std::floor(emitAccumulator_));
        // The fraction carries over, so low rates still emit: 10 per second over 0.016 s frames
        // adds 0.16 each, giving one particle on the seventh frame with 0.12 left.
        emitAccumulator_ -= static_cast<float>(n);
        emit(n);
        cycleTime_ += step;
        remaining -= step;
        if (cycleTime_ >= cycle) {
            if (!looping) {
                cycleTime_ = cycle;
                started_ = false;  // emitting is over; playing lasts while particles live
                break;
            }
            cycleTime_ = 0;
            first = true;
        }
    }
    // Covers a one-shot cycle that ended during this call with nothing alive, which the earlier
    // check ran too soon to see.
    if (!started_ && particles_.empty()) playing_ = false;
}

// Expects keys in ascending time. Times outside the range hold the end colours; between keys at
// 0.2 and 0.6, t = 0.3 blends a quarter of the way. Two keys at the same time make a hard step.
Vec4 ParticleEmitter::ColorAt(const std::vector<ColorKey>& keys, float t) {
    if (keys.empty()) return Vec4(1);
    if (t <= keys.front().time) return keys.front().color;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t < keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            float k = span > 0 ? (t - keys[i - 1].time) / span : 1;
            return glm::mix(keys[i - 1].color, keys[i].color, k);
        }
    return keys.back().color;
}

// Searches as ColorAt does. An empty list gives 1, which leaves a multiplied size unchanged.
float ParticleEmitter::ValueAt(const std::vector<FloatKey>& keys, float t) {
    if (keys.empty()) return 1;
    if (t <= keys.front().time) return keys.front().value;
    for (size_t i = 1; i < keys.size(); ++i)
        if (t < keys[i].time) {
            float span = keys[i].time - keys[i - 1].time;
            float k = span > 0 ? (t - keys[i - 1].time) / span : 1;
            return LerpUnclamped(keys[i - 1].value, keys[i].value, k);
        }
    return keys.back().value;
}

}  // namespace engine::render
