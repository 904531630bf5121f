// Audio components: TAudioIn captures from the sound server's default input, TAudioOut
// plays to its default output, both as PCM in a ring of fixed buffers.
//
// Settings (set them before Start): BufferSize in bytes (default 8192), NumBuffers
// (default 4), FrameRate (default 22050), Stereo (default mono), Quantization in bits
// (16, the only one supported).
//
// Threads and ownership:
// - Every method and every event (OnBufferFilled, OnFillBuffer) runs on the window
//   thread, the thread that created the component.
// - The audio thread only copies samples between the device and the component's buffers;
//   it never allocates, never waits for the window thread and never touches a buffer the
//   window thread holds. It reports full or played buffers with queued calls.
// - The component owns its buffers and lends one at a time to an event handler.
// - Failures (no server, no device, a refused format, the server going away) are kept
//   as ErrorText(); nothing is thrown. Destroying a component stops its stream and
//   releases the device; no event follows.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audioio/Backend.h"

namespace audioio {

// A buffer event: the buffer, its size in bytes (by reference) and the handler's answer.
using TBufferEvent = std::function<bool(void* Buffer, int& Size)>;

class TAudioIO : public QObject, protected StreamClient {
  Q_OBJECT
 public:
  ~TAudioIO() override;

  int BufferSize() const { return bufferSize_; }
  void SetBufferSize(int bytes) { bufferSize_ = bytes; }
  int NumBuffers() const { return numBuffers_; }
  void SetNumBuffers(int count) { numBuffers_ = count; }
  int FrameRate() const { return frameRate_; }
  void SetFrameRate(int rate) { frameRate_ = rate; }
  bool Stereo() const { return stereo_; }
  void SetStereo(bool stereo) { stereo_ = stereo; }
  int Quantization() const { return quantization_; }
  void SetQuantization(int bits) { quantization_ = bits; }

  // Opens the device and starts the stream; false if refused or failed.
  virtual bool Start() = 0;
  // Stops the stream and releases the device.
  void Stop();
  bool Running() const { return running_; }
  // The last failure, empty if none.
  const std::string& ErrorText() const { return error_; }

 protected:
  explicit TAudioIO(Direction direction);

  // Checks the settings, sizes the buffers and opens the device (window thread).
  bool OpenDevice();
  bool StartDevice();
  // Audio thread: has Delivered(index) called on the window thread later, unless the
  // stream has been closed by then.
  void Post(int index);
  // Window thread: a buffer that the audio thread reported (full or played).
  virtual void Delivered(int index) = 0;
  int SamplesPerBuffer() const { return bufferSize_ / 2; }
  int Channels() const { return stereo_ ? 2 : 1; }

  void Failed(const char* text) override;

  std::vector<std::vector<std::int16_t>> buffers_;

 private:
  void Fail(const std::string& text);
  static constexpr int kFailure = -1;

  Direction direction_;
  int bufferSize_ = 8192;
  int numBuffers_ = 4;
  int frameRate_ = 22050;
  bool stereo_ = false;
  int quantization_ = 16;
  bool running_ = false;
  std::string error_;
  std::unique_ptr<AudioBackend> backend_;
  // Counts the streams, so that a queued call of an older stream is dropped. Changed
  // only while no audio thread runs.
  std::atomic<std::uint64_t> generation_{0};
  // Written once by the audio thread before it posts kFailure.
  char failure_[256] = {};
};

}  // namespace audioio
