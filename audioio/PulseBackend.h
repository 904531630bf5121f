// The backend for a sound server (PulseAudio, or PipeWire through its PulseAudio
// service), through libpulse's threaded main loop.
//
// - Device: the server's default input or output, or the one PULSE_SOURCE / PULSE_SINK
//   names (libpulse applies them when no device is asked for).
// - The streams carry their own names and roles, so that the sound settings show the
//   measurement and the generator apart and the server remembers where each was moved.
// - Nothing waits on the server without a deadline: opening gives up after a few
//   seconds, and closing only drops the connection, so it returns at once whatever the
//   server does.
// - StreamClient calls run on the main loop's thread with its lock held; Close takes the
//   lock, so once it has cleared the callbacks no call follows.
#pragma once

#include <cstddef>
#include <string>

#include "audioio/Backend.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

namespace audioio {

class PulseBackend : public AudioBackend {
 public:
  ~PulseBackend() override;

  bool Open(const StreamFormat& format, StreamClient& client, std::string& error) override;
  bool Start(std::string& error) override;
  void Close() override;
  std::string DeviceName() const override;

 private:
  static void ContextChanged(pa_context* context, void* self);
  static void StreamChanged(pa_stream* stream, void* self);
  static void Readable(pa_stream* stream, std::size_t bytes, void* self);
  static void Writable(pa_stream* stream, std::size_t bytes, void* self);
  static void StreamMoved(pa_stream* stream, void* self);
  // Main loop thread, lock held: tells the client once.
  void Fail(const char* text);
  // Window thread, lock held: waits until `ready` holds, a failure or the deadline.
  template <typename Ready>
  bool WaitUntil(Ready ready, std::string& error);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  StreamClient* client_ = nullptr;
  StreamFormat format_{};
  bool wasReady_ = false;  // the context has been ready once
  bool failed_ = false;
  bool timedOut_ = false;
  bool started_ = false;      // Start has connected the stream
  bool streamReady_ = false;  // the stream has run: its failure goes to the client
  char failure_[200] = {};
  std::string deviceName_;  // the source or sink the ready stream is connected to
};

}  // namespace audioio
