// The backend over RtAudio's ALSA API: ALSA's default input or output, for a machine
// where no sound server answers. ALSA's own messages on standard error are silenced. A failed read or write
// ends the stream: the client is told once and the component closes the stream on the window thread.
#pragma once

#include <atomic>
#include <memory>

#include "audioio/Backend.h"

class RtAudio;

namespace audioio {

class RtAudioBackend : public AudioBackend {
 public:
  RtAudioBackend();
  ~RtAudioBackend() override;

  bool Open(const StreamFormat& format, StreamClient& client, std::string& error) override;
  bool Start(std::string& error) override;
  void Close() override;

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
