// A stream over RtAudio's ALSA API: ALSA's default input or output, for a machine where
// no sound server answers. ALSA's own messages on standard error are silenced. An output
// says the rate its device plays best at (DeviceRate), before it opens. A failed
// read or write ends the stream: the client is told once and the component closes the
// stream on the window thread.
//
// Open and Start may wait on the device (an ALSA device in use blocks its open), so the
// sound-server-or-ALSA backend (Backend.cpp) calls them on a worker thread of its own.
// Built into the module kavolt-alsa.so only (AlsaModule.h), which the program loads when
// it needs it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "audioio/AlsaModule.h"

class RtAudio;

namespace audioio {

class RtAudioBackend final : public AlsaStream {
 public:
  RtAudioBackend();
  ~RtAudioBackend() override;

  bool Open(const StreamFormat& format, StreamClient& client, std::string& error) override;
  bool Start(std::string& error) override;
  void Close() override;
  // True if ALSA has a sound card at all (without opening anything).
  static bool CardPresent();

 private:
  static int Callback(void* output, void* input, unsigned int frames, double time, unsigned int status,
                      void* self);
  bool OpenWith(int api, const StreamFormat& format, std::string& error);

  std::unique_ptr<RtAudio> audio_;
  StreamClient* client_ = nullptr;
  Direction direction_ = Direction::Capture;
  std::atomic<bool> failed_{false};
};

}  // namespace audioio
