// The device side of an audio component: one stream of interleaved signed 16-bit
// samples, opened, started and closed by the component on the window thread.
//
// Threads:
// - Open, Start and Close are called on the window thread.
// - StreamClient::Process and StreamClient::Failed are called on the device's own
//   (audio) thread between Start and Close; Close returns only once no call is running
//   and none will follow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace audioio {

enum class Direction { Capture, Playback };

struct StreamFormat {
  Direction direction;
  int channels;        // 1 or 2
  int frameRate;       // frames per second
  int framesPerChunk;  // frames handed to Process at a time (a hint)
};

class StreamClient {
 public:
  virtual ~StreamClient() = default;
  // Capture: `samples` holds frames * channels captured samples to take.
  // Playback: fill `samples` with frames * channels samples to play.
  virtual void Process(std::int16_t* samples, int frames) = 0;
  // The stream has failed (for instance the sound server went away); no more sound
  // will come. Called at most once per start.
  virtual void Failed(const char* text) = 0;
  // The server moved the stream to another device (the user in a mixer, or the default
  // device changed). Called on the audio thread, in order with Process.
  virtual void Moved() {}
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Opens the server's default input or output; false with `error` (Czech, for the
  // window) set on failure.
  virtual bool Open(const StreamFormat& format, StreamClient& client, std::string& error) = 0;
  // Starts the open stream; false with `error` set on failure.
  virtual bool Start(std::string& error) = 0;
  // Stops and releases the stream (if any).
  virtual void Close() = 0;
  // The server's name of the device the started stream uses now (window thread, after a
  // successful Start); empty where the backend cannot tell.
  virtual std::string DeviceName() const { return {}; }
};

// Makes the backend a new component uses. The default tries the sound server (libpulse)
// and then ALSA (RtAudio) at every open; tests install a factory for the in-process
// device.
using BackendFactory = std::unique_ptr<AudioBackend> (*)();
void SetBackendFactory(BackendFactory factory);
std::unique_ptr<AudioBackend> MakeBackend();

}  // namespace audioio
