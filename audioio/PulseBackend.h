// The backend for a sound server (PulseAudio, or PipeWire through its PulseAudio
// service), through libpulse's threaded main loop.
//
// - Device: the server's default input or output, or the one PULSE_SOURCE / PULSE_SINK
//   names (libpulse applies them when no device is asked for).
// - The streams carry their own names and roles, so that the sound settings show the
//   measurement and the generator apart and the server remembers where each was moved.
// - Nothing waits on the server: Begin only connects the socket (a server that is not
//   there fails at once) and the rest of the opening runs on the main loop's thread,
//   which gives up after a few seconds; closing only drops the connection, so it returns
//   at once whatever the server does.
// - StreamClient calls run on the main loop's thread with its lock held; Close takes the
//   lock (held only while a callback runs), so once it has cleared the callbacks no call
//   follows.
// - A stream the server moves to another device tells the client (Moved); DeviceName
//   asks the stream under the lock, so it names the device in use now.
// - Playback queues about 0.39 s at the server and asks for half a component
//   buffer at a time, so that its thread and the server's wake seldom; a change is heard
//   soon all the same, because Rewrite writes what is queued again from just after where
//   the server reads (it asks the server for its read and write positions, then seeks
//   back over the stream's own queue). The client is told how much it handed out is still queued
//   (Unplayed), so that it keeps those samples. Capture comes in fragments of one
//   component buffer, so that its thread wakes about once per buffer.
// - Playback asks the server at which rate the sink it plays to runs, once the stream is
//   ready and again after each move, and tells the client (DeviceRate).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "audioio/Backend.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_time_event;
struct pa_mainloop_api;
struct pa_sink_info;

namespace audioio {

class PulseBackend : public AudioBackend {
 public:
  ~PulseBackend() override;

  bool Begin(const StreamFormat& format, StreamClient& client, std::string& error) override;
  void Close() override;
  std::string DeviceName() const override;
  void Rewrite() override;
  void SetFragment(int frames) override;

 private:
  static void ContextChanged(pa_context* context, void* self);
  static void StreamChanged(pa_stream* stream, void* self);
  static void Readable(pa_stream* stream, std::size_t bytes, void* self);
  static void Writable(pa_stream* stream, std::size_t bytes, void* self);
  static void DeadlinePassed(struct pa_mainloop_api*, struct pa_time_event*, const struct timeval*,
                             void* self);
  static void StreamMoved(pa_stream* stream, void* self);
  static void TimingKnown(pa_stream* stream, int success, void* self);
  static void FragmentSet(pa_stream* stream, int success, void* self);
  static void SinkKnown(pa_context* context, const pa_sink_info* info, int last, void* self);
  // Main loop thread, lock held: asks for the rate of the sink the stream plays to.
  void AskDeviceRate();
  // Lock held: the capture fragment in use said to the client, or the one wanted asked for.
  void GrantedFragment();
  int FragmentFrames() const;  // the capture fragment wanted
  // Main loop thread, lock held: connects the stream once the context is ready.
  void ConnectStream();
  // Main loop thread, lock held: tells the client once; nothing else reaches it after.
  void Fail(int code);
  // Lock held: what the client hands out, `bytes` of it, written `offset` bytes from the
  // end of what was written before (negative: over it).
  void Write(std::size_t bytes, std::int64_t offset);
  // Lock held: how many frames handed to the server at most are not played yet, where it
  // has asked for `requested` bytes.
  int QueuedFrames(std::size_t requested) const;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* deadline_ = nullptr;
  StreamClient* client_ = nullptr;
  StreamFormat format_{};
  // Main loop thread, lock held (and the window thread once the loop has stopped):
  bool wasReady_ = false;  // the context has been ready once
  bool running_ = false;   // the stream is ready and the client has heard Opened
  bool failed_ = false;    // the client has heard Failed
  char failure_[200] = {};
  std::string deviceName_;           // the source or sink the ready stream is connected to
  std::uint32_t askedFragment_ = 0;  // capture: the fragment last asked of the server, bytes
};

}  // namespace audioio
