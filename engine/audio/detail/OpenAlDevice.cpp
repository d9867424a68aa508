/*
 * Plays clips through OpenAL, either on an output device or on a loopback device that renders into
 * memory. A caller acquires a voice, starts a clip on it, updates its parameters while it plays
 * and releases it; clip data is uploaded on first use and shared by later starts. Voices and
 * uploaded buffers belong to this object's context, so the calls that use them make that context
 * current first. Voice 0 and buffer 0 both mean "none". Uploads hold their clips weakly and are
 * cleared out by a separate call.
 */
#include "engine/audio/detail/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::audio::detail {

namespace {

// Enough for every sound a busy battle plays at once; the rest run silently until a voice frees up.
constexpr size_t kMaxVoices = 64;

ALCdevice* Dev(void* p) {
    return static_cast<ALCdevice*>(p);
}
ALCcontext* Ctx(void* p) {
    return static_cast<ALCcontext*>(p);
}

}  // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenOutput(const std::string& deviceName, std::string& error) {
    ALCdevice* dev = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!dev) {
        error = deviceName.empty() ? "no audio output device could be opened"
                                   : "the audio device \"" + deviceName + "\" could not be opened";
        return nullptr;
    }
    // From here the object owns the device, so a failed context creation below closes it through
    // the destructor. The constructor is private, which rules out make_unique.
    std::unique_ptr<OpenAlDevice> d(new OpenAlDevice());
    d->device_ = dev;
    const ALCchar* spec = alcGetString(dev, ALC_ALL_DEVICES_SPECIFIER);
    if (!spec) spec = alcGetString(dev, ALC_DEVICE_SPECIFIER);
    // Set before the context is created, because that step puts the name into its error message.
    d->name_ = spec ? spec : "audio device";
    if (!d->CreateContext(nullptr, error)) return nullptr;
    ALCint rate = 0;
    alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
    d->sampleRate_ = rate > 0 ? rate : 44100;
    return d;
}

std::unique_ptr<OpenAlDevice> OpenAlDevice::OpenLoopback(int sampleRate, std::string& error) {
    // The extension and its functions are looked up with a null device, since no device is open
    // yet.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "this OpenAL has no loopback device (ALC_SOFT_loopback)";
        return nullptr;
    }
    auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto isSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!openLoopback || !isSupported || !render) {
        error = "the OpenAL loopback functions are missing";
        return nullptr;
    }
    ALCdevice* dev = openLoopback(nullptr);
    if (!dev) {
        error = "the OpenAL loopback device could not be opened";
        return nullptr;
    }
    std::unique_ptr<OpenAlDevice> d(new OpenAlDevice());
    d->device_ = dev;
    d->loopback_ = true;
    d->name_ = "loopback";
    d->sampleRate_ = sampleRate;
    // Kept as an untyped pointer so the header needs no OpenAL type; Render casts it back.
    d->renderSamples_ = reinterpret_cast<void*>(render);
    // Float output keeps silence exactly zero; 16-bit output would be dithered.
    d->floatOutput_ = isSupported(dev, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
    if (!d->floatOutput_ && !isSupported(dev, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        error = "the OpenAL loopback device cannot render stereo at " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    // Key and value pairs ended by a zero. The format must be one the device was just asked about,
    // and HRTF is turned off so that its filtering does not colour the rendered stereo.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 d->floatOutput_ ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 0};
    if (!d->CreateContext(attributes, error)) return nullptr;
    return d;
}

bool OpenAlDevice::CreateContext(const int* attributes, std::string& error) {
    ALCcontext* ctx = alcCreateContext(Dev(device_), attributes);
    if (!ctx) {
        error = "no OpenAL context could be created on " + name_;
        return false;
    }
    // Stored first because MakeCurrent reads it, and the two settings below apply to whichever
    // context is current.
    context_ = ctx;
    MakeCurrent();
    // Distance falloff and panning are worked out by the audio system, in the engine's own frame; the
    // library only places each voice in a direction around a listener fixed at the origin.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);
    return true;
}

// The order matters: sources are stopped and detached before the buffers go, because OpenAL
// refuses to delete a buffer that a source still uses. The context is then made non-current and
// destroyed before its device is closed. An object whose context was never created only closes the
// device.
OpenAlDevice::~OpenAlDevice() {
    if (context_) {
        MakeCurrent();
        // This list holds every voice ever created, so voices still in use are freed too.
        for (unsigned v : allVoices_) {
            ALuint s = v;
            alSourceStop(s);
            alSourcei(s, AL_BUFFER, 0);
            alDeleteSources(1, &s);
        }
        for (auto& [clip, upload] : uploads_) {
            ALuint b = upload.buffer;
            alDeleteBuffers(1, &b);
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(Ctx(context_));
    }
    if (device_) alcCloseDevice(Dev(device_));
}

void OpenAlDevice::MakeCurrent() {
    // Tests may hold two runtimes at once; each call makes sure it talks to its own context.
    if (alcGetCurrentContext() != Ctx(context_)) alcMakeContextCurrent(Ctx(context_));
}

// Creates voices on demand, one at a time, and only when no released voice is waiting. The most
// recently released voice is handed out first.
unsigned OpenAlDevice::AcquireVoice() {
    MakeCurrent();
    if (freeVoices_.empty() && allVoices_.size() < kMaxVoices && !voicesExhausted_) {
        // Clears any older error, so the check after the call reports on this call alone.
        alGetError();
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() == AL_NO_ERROR && s != 0) {
            // Positions are then measured from the listener, so the position set in Update acts as
            // a direction.
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
            // The default maximum gain is 1, which would cap voices asked to play louder.
            alSourcef(s, AL_MAX_GAIN, 16.0f);
            allVoices_.push_back(s);
            freeVoices_.push_back(s);
        } else {
            // After one failure no further creation is tried; later requests are met only from
            // released voices.
            voicesExhausted_ = true;
        }
    }
    if (freeVoices_.empty()) return 0;
    unsigned v = freeVoices_.back();
    freeVoices_.pop_back();
    return v;
}

// Returns the voice stopped, rewound and without a buffer, ready for its next user. Release it
// once per acquire: a second release would put it in the free list twice and hand it to two users.
void OpenAlDevice::ReleaseVoice(unsigned voice) {
    if (voice == 0) return;
    MakeCurrent();
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, 0);
    alSourceRewind(voice);
    freeVoices_.push_back(voice);
}

// Returns the clip's buffer, uploading it on first use, or 0 on failure. The caller must have made
// the context current. The map is keyed by address, so a hit counts only if the weak pointer still
// leads to this same clip.
unsigned OpenAlDevice::BufferFor(const std::shared_ptr<const SoundClip>& clip) {
    auto it = uploads_.find(clip.get());
    if (it != uploads_.end()) {
        if (it->second.clip.lock() == clip) return it->second.buffer;
        // A freed clip's address was reused by a new one: the old upload is stale.
        ALuint b = it->second.buffer;
        alDeleteBuffers(1, &b);
        uploads_.erase(it);
    }
    alGetError();
    ALuint b = 0;
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    const auto& s = clip->Samples();
    // OpenAL positions mono buffers only; a stereo clip normally keeps its own left and right
    // whatever direction the voice has.
    alBufferData(b, clip->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                 ALsizei(s.size() * sizeof(int16_t)), clip->SampleRate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        log::Error("the sound \"" + clip->Name() + "\" could not be handed to the audio device");
        return 0;
    }
    // Only a weak reference is stored, so the upload does not keep the clip alive.
    uploads_[clip.get()] = Upload{clip, b};
    return b;
}

void OpenAlDevice::Start(unsigned voice, const std::shared_ptr<const SoundClip>& clip, double offsetSeconds,
                         const VoiceParams& params) {
    if (voice == 0 || !clip || clip->FrameCount() == 0) return;
    MakeCurrent();
    const unsigned buffer = BufferFor(clip);
    if (buffer == 0) return;
    // A playing source does not accept a new buffer, so it is stopped first. The parameters are
    // set before playback so that the first samples already have the right gain and direction.
    alSourceStop(voice);
    alSourcei(voice, AL_BUFFER, ALint(buffer));
    Update(voice, params);
    const double frames = double(clip->FrameCount());
    // Converts seconds to frames, with negative offsets starting at 0. For a one-second clip at
    // 44100 Hz, an offset of 2.5 s is frame 110250, which wraps to 22050 when looping. Without
    // looping it lies past the end, so the voice stays stopped.
    double offset = std::max(0.0, offsetSeconds * clip->SampleRate());
    if (params.loop) offset = std::fmod(offset, frames);
    if (offset < frames) {
        alSourcei(voice, AL_SAMPLE_OFFSET, ALint(offset));
        alSourcePlay(voice);
    }
}

void OpenAlDevice::Update(unsigned voice, const VoiceParams& p) {
    if (voice == 0) return;
    MakeCurrent();
    // OpenAL rejects a negative gain and would keep the previous one, so it is raised to 0.
    alSourcef(voice, AL_GAIN, std::max(0.0f, p.gain));
    alSourcef(voice, AL_PITCH, p.pitch);
    alSourcei(voice, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    // The engine's frame is left-handed with z forward; OpenAL's listener looks down its -z.
    alSource3f(voice, AL_POSITION, p.direction.x, p.direction.y, -p.direction.z);
}

void OpenAlDevice::Render(int frames, std::vector<float>& out) {
    if (!loopback_ || frames <= 0) return;
    MakeCurrent();
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(renderSamples_);
    // The old length marks where the new frames begin; the pointer is taken after the resize,
    // which may move the storage.
    const size_t start = out.size();
    out.resize(start + size_t(frames) * 2);
    if (floatOutput_) {
        render(Dev(device_), out.data() + start, frames);
        return;
    }
    // 16-bit output goes through a reused scratch buffer and is scaled to floats: 16384 becomes
    // 0.5 and -32768 becomes -1.
    shortScratch_.resize(size_t(frames) * 2);
    render(Dev(device_), shortScratch_.data(), frames);
    for (size_t i = 0; i < shortScratch_.size(); ++i)
        out[start + i] = shortScratch_[i] / 32768.0f;
}

void OpenAlDevice::ForgetUnusedClips() {
    if (uploads_.empty()) return;
    MakeCurrent();
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (it->second.clip.expired()) {
            ALuint b = it->second.buffer;
            alDeleteBuffers(1, &b);
            it = uploads_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::audio::detail
