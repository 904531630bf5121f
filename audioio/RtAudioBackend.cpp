#include "audioio/RtAudioBackend.h"

#include <RtAudio.h>
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Messages.h"

namespace audioio {

namespace {

// RtAudio 5 reports stream errors through a plain function that carries no user pointer,
// so the error cannot be handed to the backend that owns the stream. It is called on the
// thread where the error happens: on the audio thread for a failed read or write, on the
// opening thread while a stream opens. A note kept per thread therefore reaches the right
// reader: the audio callback of that same thread at its next call, or OpenWith/Start
// right after the RtAudio call that failed.
thread_local bool tStreamError = false;
thread_local char tStreamErrorText[256] = {};

void ErrorCallback(RtAudioError::Type type, const std::string& text) {
  if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) {
    // Read and write errors come as warnings; only they matter once a stream runs.
    if (text.find("read error") == std::string::npos && text.find("write error") == std::string::npos) return;
  }
  tStreamError = true;
  std::snprintf(tStreamErrorText, sizeof tStreamErrorText, "%s", text.c_str());
}

// ALSA's library prints its own complaints (a missing card, a missing plugin) on
// standard error; the program reports failures itself, so they are silenced.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The rate an output device plays best at, of those it supports: the common ones of sound
// cards first (48000, then 44100), else what it prefers; 0 where it says nothing.
int DeviceRate(const RtAudio::DeviceInfo& info) {
  const auto& rates = info.sampleRates;
  for (unsigned int rate : {48000u, 44100u})
    if (std::find(rates.begin(), rates.end(), rate) != rates.end()) return static_cast<int>(rate);
  if (info.preferredSampleRate > 0) return static_cast<int>(info.preferredSampleRate);
  return rates.empty() ? 0 : static_cast<int>(rates.back());
}

}  // namespace

RtAudioBackend::RtAudioBackend() = default;

RtAudioBackend::~RtAudioBackend() { Close(); }

bool RtAudioBackend::CardPresent() {
  int card = -1;
  return snd_card_next(&card) == 0 && card >= 0;
}

bool RtAudioBackend::OpenWith(int api, const StreamFormat& format, std::string& error) {
  try {
    audio_ = std::make_unique<RtAudio>(static_cast<RtAudio::Api>(api));
    audio_->showWarnings(false);
    if (audio_->getDeviceCount() == 0) {
      error = kavolt::audio::kNoAudioDevice.czech;
      audio_.reset();
      return false;
    }
    RtAudio::StreamParameters parameters;
    parameters.deviceId = format.direction == Direction::Capture ? audio_->getDefaultInputDevice()
                                                                 : audio_->getDefaultOutputDevice();
    parameters.nChannels = static_cast<unsigned>(format.channels);
    // Said before opening, so that a stream that follows the device is opened again at
    // the device's rate even where this one is refused.
    if (format.direction == Direction::Playback) {
      if (const int rate = DeviceRate(audio_->getDeviceInfo(parameters.deviceId)); rate > 0)
        client_->DeviceRate(rate);
    }
    parameters.firstChannel = 0;
    unsigned int frames = static_cast<unsigned>(format.framesPerChunk);
    RtAudio::StreamOptions options;
    options.streamName = format.direction == Direction::Capture ? "KAVOLT – měření" : "KAVOLT – generátor";
    tStreamError = false;
    audio_->openStream(format.direction == Direction::Playback ? &parameters : nullptr,
                       format.direction == Direction::Capture ? &parameters : nullptr, RTAUDIO_SINT16,
                       static_cast<unsigned>(format.frameRate), &frames, &RtAudioBackend::Callback, this,
                       &options, &ErrorCallback);
    if (!audio_->isStreamOpen() || tStreamError) {
      error = tStreamError ? std::string(tStreamErrorText) : std::string(kavolt::audio::kCannotOpen.czech);
      audio_.reset();
      return false;
    }
    // The chunks ALSA was given (RtAudio may round them) are the capture's fragments.
    if (format.direction == Direction::Capture) client_->Fragment(static_cast<int>(frames));
    return true;
  } catch (const RtAudioError& e) {
    error = e.getMessage();
  } catch (const std::exception& e) {
    error = e.what();
  }
  audio_.reset();
  return false;
}

bool RtAudioBackend::Open(const StreamFormat& format, StreamClient& client, std::string& error) {
  Close();
  static const bool quiet = [] { return snd_lib_error_set_handler(&QuietAlsa) == 0; }();
  (void)quiet;
  client_ = &client;
  direction_ = format.direction;
  failed_.store(false);
  for (RtAudio::Api api : {RtAudio::LINUX_ALSA}) {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    if (std::find(compiled.begin(), compiled.end(), api) == compiled.end()) continue;
    std::string attempt;
    if (OpenWith(api, format, attempt)) return true;
    if (error.empty()) error = attempt;  // report the preferred API's failure
  }
  if (error.empty()) error = kavolt::audio::kNoAudioApi.czech;
  return false;
}

bool RtAudioBackend::Start(std::string& error) {
  if (!audio_) {
    error = kavolt::audio::kNotOpen.czech;
    return false;
  }
  try {
    tStreamError = false;
    audio_->startStream();
    if (tStreamError) {
      error = tStreamErrorText;
      return false;
    }
    return true;
  } catch (const RtAudioError& e) {
    error = e.getMessage();
  }
  return false;
}

void RtAudioBackend::Close() {
  if (!audio_) return;
  try {
    if (audio_->isStreamOpen()) audio_->closeStream();
  } catch (...) {
    // Closing a stream of a vanished server may report errors; the stream is gone anyway.
  }
  audio_.reset();
}

int RtAudioBackend::Callback(void* output, void* input, unsigned int frames, double, unsigned int,
                             void* self) {
  auto* backend = static_cast<RtAudioBackend*>(self);
  if (backend->failed_.load(std::memory_order_relaxed)) return 2;  // dead: abort the stream
  if (tStreamError) {
    backend->failed_.store(true);
    backend->client_->Failed(tStreamErrorText);
    return 2;
  }
  void* samples = backend->direction_ == Direction::Capture ? input : output;
  backend->client_->Process(static_cast<std::int16_t*>(samples), static_cast<int>(frames));
  return 0;
}

}  // namespace audioio

// The module's entry point (AlsaModule.h).
extern "C" __attribute__((visibility("default"))) const audioio::AlsaModule* kavolt_alsa_module() {
  static const audioio::AlsaModule module{
      &audioio::RtAudioBackend::CardPresent,
      []() -> audioio::AlsaStream* { return new audioio::RtAudioBackend; }};
  return &module;
}
