// SDL audio with a queue instead of a callback: a new sound clears what is queued and queues its
// samples, which cuts the old sound off where it was. The device is kept open for the sound's
// length and a short tail that lets the hardware's buffer run out, then closed together with
// SDL's audio subsystem; so is a device that cannot be opened.
#include "backend/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>
#include <dlfcn.h>
#include <limits>

namespace win16::backend {
namespace {

// Time for the device's own buffer to play out after the queue has emptied.
constexpr std::chrono::milliseconds kTail{300};

// libasound reports each card and device it fails to find on standard error, a screenful on a
// machine without sound, where one line of our own says all the user needs. SDL loads the
// library by name, so the instance loaded here is the one SDL uses, and it stays loaded.
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return; // no ALSA: nothing of it can print either
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(IgnoreAlsaError);
}

} // namespace

SdlAudio::~SdlAudio() {
    Close();
}

void SdlAudio::Report(const char* what) {
    if (reported_) return;
    reported_ = true;
    std::fprintf(stderr, "postlet: no sound: %s (%s)\n", what, SDL_GetError());
}

void SdlAudio::ReportNoDevice() {
    if (reported_) return;
    reported_ = true;
    // The journal records every sound all the same; the host's reasons would only bury this.
    std::fputs("no audio device: sounds are journaled only\n", stderr);
}

void SdlAudio::CloseDevice() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void SdlAudio::Close() {
    CloseDevice();
    // While it is initialised SDL's audio keeps threads of its own (one looks for devices coming
    // and going, some drivers keep a connection to a sound server), which would wake an idle
    // program many times a second; the next sound starts it again.
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

bool SdlAudio::Play(const Sound& sound) {
    if (sound.rate <= 0 || sound.channels <= 0 || sound.channels > 8) return false;
    size_t frames = sound.samples.size() / sound.channels;
    size_t bytes = frames * sound.channels * sizeof(int16_t);
    if (bytes > std::numeric_limits<Uint32>::max()) return false;

    if (!subsystem_) {
        QuietAlsa();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            ReportNoDevice();
            return false;
        }
        subsystem_ = true;
    }
    if (device_ != 0 && (rate_ != sound.rate || channels_ != sound.channels)) CloseDevice();
    if (device_ == 0) {
        SDL_AudioSpec want{};
        want.freq = sound.rate;
        want.format = AUDIO_S16SYS;
        want.channels = static_cast<Uint8>(sound.channels);
        want.samples = 2048;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_ == 0) {
            ReportNoDevice();
            Close();
            return false;
        }
        rate_ = sound.rate;
        channels_ = sound.channels;
    }
    SDL_ClearQueuedAudio(device_);
    if (bytes > 0 &&
        SDL_QueueAudio(device_, sound.samples.data(), static_cast<Uint32>(bytes)) != 0) {
        Report("the sound cannot be queued");
        Close();
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    auto length = std::chrono::milliseconds(frames * 1000 / sound.rate);
    until_ = std::chrono::steady_clock::now() + length + kTail;
    return true;
}

std::optional<SdlAudio::TimePoint> SdlAudio::OpenUntil() const {
    if (device_ == 0) return std::nullopt;
    return until_;
}

void SdlAudio::Idle(TimePoint now) {
    if (device_ == 0 || now < until_) return;
    // A device that fell behind still holds samples: it gets the time they take, and no less than
    // the tail, so that the event loop never waits for a moment that has already passed.
    Uint32 queued = SDL_GetQueuedAudioSize(device_);
    if (queued == 0) {
        Close();
        return;
    }
    auto frames = queued / (sizeof(int16_t) * channels_);
    until_ = now + std::chrono::milliseconds(frames * 1000 / rate_) + kTail;
}

} // namespace win16::backend
