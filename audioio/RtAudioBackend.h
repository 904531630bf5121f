// A stream over RtAudio's ALSA API: ALSA's default input or output, for a machine where
// no sound server answers. ALSA's own messages on standard error are silenced. A failed
// read or write ends the stream: the client is told once and the component closes the
// stream on the window thread.
//
// Open and Start may wait on the device (an ALSA device in use blocks its open), so the
// sound-server-or-ALSA backend (Backend.cpp) calls them on a worker thread of its own.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "audioio/Backend.h"

class RtAudio;

namespace audioio {

class RtAudioBackend {
 public:
  RtAudioBackend();
  ~RtAudioBackend();

  // Opens the default device; false with `error` set on failure.
  bool Open(const StreamFormat& format, StreamClient& client, std::string& error);
  // Starts the open stream; false with `error` set on failure.
  bool Start(std::string& error);
  // Stops and releases the stream (if any); no Process call runs after it.
  void Close();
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
