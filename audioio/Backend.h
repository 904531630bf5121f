// The device side of an audio component: one stream of interleaved signed 16-bit
// samples, opened, started and closed by the component on the window thread.
//
// Opening never waits on the device: Begin starts it and returns at once, and the
// outcome comes later through the client (Opened, or Failed), from a thread of the
// backend's own (or from within Begin, for a device that answers at once).
//
// Threads:
// - Begin, Close and DeviceName are called on the window thread.
// - StreamClient calls come from the backend's threads between Begin and Close; Close
//   returns at once whatever the device does, and once it has returned no call is
//   running and none will follow. Within Rewrite they may come from the window thread,
//   never while one runs on the backend's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace audioio {

enum class Direction { Capture, Playback };

// Playback: the longest a change of what the client hands out takes to be heard (the
// sound server's queue is rewritten from about this far ahead of what plays; ALSA's few
// short periods hold less).
constexpr int kPlaybackQueueMs = 150;

struct StreamFormat {
  Direction direction;
  int channels;         // 1 or 2
  int frameRate;        // frames per second
  int framesPerChunk;   // frames handed to Process at a time where the device asks for few (a hint)
  int framesPerBuffer;  // frames in one of the component's buffers
  // Capture: frames the device is to hand over at a time where it lets that be chosen
  // (the sound server; 0: framesPerBuffer).
  int framesPerFragment = 0;
};

class StreamClient {
 public:
  virtual ~StreamClient() = default;
  // Audio thread. Capture: `samples` holds frames * channels captured samples to take.
  // Playback: fill `samples` with frames * channels samples to play.
  virtual void Process(std::int16_t* samples, int frames) = 0;
  // The stream runs; Process calls follow. At most once per Begin.
  virtual void Opened() = 0;
  // The stream could not be opened within the backend's deadline, or it has failed (the
  // server went away); no more sound will come. At most once per Begin.
  virtual void Failed(const char* text) = 0;
  // The server moved the stream to another device (the user in a mixer, or the default
  // device changed). Called on the audio thread, in order with Process.
  virtual void Moved() {}
  // Capture: the server lost captured frames here (a hole in the stream: an overrun of
  // its own); what follows does not continue what came before. Audio thread, in order
  // with Process.
  virtual void Lost() {}
  // Playback: the device plays at this rate, frames per second (a sink of the sound
  // server at its own rate, whatever the stream's). Said before or after Opened, again
  // after a move; from the backend's threads.
  virtual void DeviceRate(int framesPerSecond) { (void)framesPerSecond; }
  // Capture: the device hands captured samples over in fragments of about this many
  // frames; said once the stream runs and after each SetFragment it has granted. From the
  // backend's threads.
  virtual void Fragment(int frames) { (void)frames; }
  // Playback, before a Process call: at most `frames` of the frames handed out so far
  // have not been played yet. Only a device that can take samples again says so (the
  // sound server); its client may then keep what it handed out until it has played, so
  // that it can hand it out again (Rewind).
  virtual void Unplayed(int frames) { (void)frames; }
  // Playback: steps back by up to `frames` frames over samples handed out and not yet
  // played, so that the next Process hands them out again; returns how many it stepped.
  virtual int Rewind(int frames) {
    (void)frames;
    return 0;
  }
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Starts opening and starting the server's default input or output and returns at
  // once. False with `error` (Czech, for the window) set when it fails at once (nothing
  // follows then); otherwise the client hears Opened or Failed.
  virtual bool Begin(const StreamFormat& format, StreamClient& client, std::string& error) = 0;
  // Stops and releases the stream (if any) at once.
  virtual void Close() = 0;
  // The server's name of the device the running stream uses now (window thread, after
  // the client has heard Opened); empty where the backend cannot tell.
  virtual std::string DeviceName() const { return {}; }
  // Playback, window thread: what the client hands out has changed; where the device can
  // take samples again, what it holds and has not played is asked for again at once.
  virtual void Rewrite() {}
  // Capture, window thread: the device is to hand captured samples over in fragments of
  // about `frames` from now on (the client hears what it grants: StreamClient::Fragment).
  // A device that cannot change them while it runs (ALSA, whose chunks are short anyway)
  // keeps them; one still opening takes them once it runs.
  virtual void SetFragment(int frames) { (void)frames; }
};

// Makes the backend a new component uses. The default tries the sound server (libpulse)
// and then ALSA (RtAudio) at every open; tests install a factory for the in-process
// device.
using BackendFactory = std::unique_ptr<AudioBackend> (*)();
void SetBackendFactory(BackendFactory factory);
std::unique_ptr<AudioBackend> MakeBackend();

}  // namespace audioio
