/*
 * Connects a stream's client directly to the caller: each backend holds one device, and Begin
 * stores the client in it and publishes it in a global slot for its direction. Device calls then
 * reach that client synchronously, on whichever thread makes them, without a queue or lock here.
 * They need a preceding Begin, since until then the client pointer is null.
 */
#include "audioio/InProcessDevice.h"

#include <string>
#include <utility>

namespace audioio {

namespace {

// Not owned: each points into a live backend, whose Close takes it out again.
InProcessDevice* gCapturing = nullptr;
InProcessDevice* gPlaying = nullptr;
std::string gFailNextOpen;
std::string gCaptureName, gPlaybackName;
int gDeviceRate = 48000;

}  // namespace

class InProcessBackend : public AudioBackend {
 public:
  // Clears the global slots before the device they may point to is destroyed.
  ~InProcessBackend() override { Close(); }
  // The device answers at once: the stream runs when Begin returns.
  bool Begin(const StreamFormat& format, StreamClient& client, std::string& error) override {
    if (!gFailNextOpen.empty()) {
      error = gFailNextOpen;
      gFailNextOpen.clear();
      return false;
    }
    // Format and client go in before Opened, because a client may respond from within that call,
    // and SetFragment below reads both.
    device_.format_ = format;
    device_.client_ = &client;
    (format.direction == Direction::Capture ? gCapturing : gPlaying) = &device_;
    device_.started_ = true;
    client.Opened();
    if (format.direction == Direction::Capture) SetFragment(format.framesPerFragment);
    if (format.direction == Direction::Playback && gDeviceRate > 0) client.DeviceRate(gDeviceRate);
    return true;
  }
  std::string DeviceName() const override {
    return device_.format_.direction == Direction::Capture ? gCaptureName : gPlaybackName;
  }
  // A device that never said what it has not played takes nothing again.
  void Rewrite() override {
    if (device_.unplayed_ <= 0) return;
    // The client may step back less than asked, and only that much is taken again: with 480
    // unplayed and 300 granted, Play fetches 300 frames, which is 600 samples in stereo. The
    // unplayed count stays as it was, so another Rewrite asks for 480 again.
    const int back = device_.client_->Rewind(device_.unplayed_);
    if (back == 0) return;
    const std::vector<std::int16_t> again = device_.Play(back);
    device_.rewritten_.insert(device_.rewritten_.end(), again.begin(), again.end());
  }
  // Grants every fragment at once (0: the buffer's).
  void SetFragment(int frames) override {
    device_.fragment_ = frames > 0 ? frames : device_.format_.framesPerBuffer;
    device_.client_->Fragment(device_.fragment_);
  }
  void Close() override {
    device_.started_ = false;
    // Compared first, since a stream opened later in the same direction may already hold the slot.
    if (gCapturing == &device_) gCapturing = nullptr;
    if (gPlaying == &device_) gPlaying = nullptr;
  }

 private:
  InProcessDevice device_;
};

void InProcessDevice::Install() {
  SetBackendFactory([]() -> std::unique_ptr<AudioBackend> { return std::make_unique<InProcessBackend>(); });
}

InProcessDevice* InProcessDevice::Capturing() { return gCapturing; }
InProcessDevice* InProcessDevice::Playing() { return gPlaying; }
void InProcessDevice::FailNextOpen(const char* text) { gFailNextOpen = text; }
void InProcessDevice::SetDeviceName(Direction direction, const std::string& name) {
  (direction == Direction::Capture ? gCaptureName : gPlaybackName) = name;
}

void InProcessDevice::SetDeviceRate(int framesPerSecond) { gDeviceRate = framesPerSecond; }

// The frame count is derived from the channels: 960 samples in stereo are 480 frames.
void InProcessDevice::Capture(const std::vector<std::int16_t>& samples) {
  // A capture stream only reads what it is handed.
  client_->Process(const_cast<std::int16_t*>(samples.data()),
                   static_cast<int>(samples.size()) / format_.channels);
}

std::vector<std::int16_t> InProcessDevice::Play(int frames) {
  // Starts zeroed, so samples the client leaves unwritten read as silence.
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * format_.channels));
  client_->Process(samples.data(), frames);
  return samples;
}

void InProcessDevice::Play(std::int16_t* samples, int frames) { client_->Process(samples, frames); }

void InProcessDevice::Move() { client_->Moved(); }
void InProcessDevice::Lose() { client_->Lost(); }

void InProcessDevice::Fail(const char* text) { client_->Failed(text); }

void InProcessDevice::SayDeviceRate(int framesPerSecond) { client_->DeviceRate(framesPerSecond); }

void InProcessDevice::Unplayed(int frames) {
  unplayed_ = frames;
  client_->Unplayed(frames);
}

// Hands the collected samples over and leaves an empty list for the next Rewrite.
std::vector<std::int16_t> InProcessDevice::Rewritten() { return std::exchange(rewritten_, {}); }

}  // namespace audioio
