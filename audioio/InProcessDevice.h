// An in-process audio device for deterministic tests. The test plays the part of the
// audio thread: it calls Capture() to hand samples to a capture stream and Play() to
// take samples from a playback stream, whenever it likes, on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audioio/Backend.h"

namespace audioio {

class InProcessDevice {
 public:
  // Installs the in-process backend for components started from now on.
  static void Install();
  // The stream most recently opened in each direction (nullptr if none or closed).
  static InProcessDevice* Capturing();
  static InProcessDevice* Playing();
  // Makes the next start fail at once with this text (empty: succeed). Otherwise a
  // stream runs as soon as it is started.
  static void FailNextOpen(const char* text);
  // The device name streams started from now on report in this direction (empty at first).
  static void SetDeviceName(Direction direction, const std::string& name);
  // The rate playback streams started from now on say their device plays at, right after
  // they run (0: say nothing; 48000 at first).
  static void SetDeviceRate(int framesPerSecond);

  // Hands captured samples (frames * channels) to the stream; no copy is made, so that a
  // test can count what the stream itself allocates.
  void Capture(const std::vector<std::int16_t>& samples);
  // Takes `frames` played frames from the stream.
  std::vector<std::int16_t> Play(int frames);
  // The same into the caller's `samples` (frames * channels), allocating nothing.
  void Play(std::int16_t* samples, int frames);
  // Reports a move to another device, as the sound server does (on the audio thread).
  void Move();
  // Reports captured frames lost on the way, as the sound server does with a hole.
  void Lose();
  // Reports a device failure on the stream.
  void Fail(const char* text);
  // Playback: says the device plays at this rate, as the sound server does after a move.
  void SayDeviceRate(int framesPerSecond);
  // Playback, as the sound server does before it asks for more: at most `frames` of the
  // frames taken so far are not played yet. From then on a Rewrite steps the stream back
  // over them and takes them again (see Rewritten).
  void Unplayed(int frames);
  // The frames taken again by the Rewrites since the last call, in order, and how many.
  std::vector<std::int16_t> Rewritten();

  const StreamFormat& Format() const { return format_; }
  // Capture: the fragment the stream asked for last, frames.
  int Fragment() const { return fragment_; }
  bool Started() const { return started_; }

 private:
  friend class InProcessBackend;
  StreamFormat format_{};
  StreamClient* client_ = nullptr;
  bool started_ = false;
  int unplayed_ = 0;
  int fragment_ = 0;
  std::vector<std::int16_t> rewritten_;
};

}  // namespace audioio
