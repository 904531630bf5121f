// The capture component. Its buffers are filled in rotation from the device; each full
// buffer is raised as OnBufferFilled(Buffer, Size) on the window thread and goes back for
// refilling only if the handler returns true. While no buffer is free, incoming samples
// are dropped and counted (DroppedSamples).
#pragma once

#include <QElapsedTimer>
#include <atomic>

#include "audioio/TAudioIO.h"

namespace audioio {

class TAudioIn : public TAudioIO {
  Q_OBJECT
 public:
  TAudioIn();
  ~TAudioIn() override;

  // Opens the default input and starts capturing; refused (false) while running or opening.
  bool Start() override;

  TBufferEvent OnBufferFilled;

  // Samples dropped because no buffer was free (since the last start).
  std::uint64_t DroppedSamples() const { return dropped_.load(); }
  // Buffers raised so far (since the last start).
  std::uint64_t FilledBuffers() const { return filled_; }
  // Milliseconds since the last buffer was raised, or since the start while none has
  // come (FilledBuffers() == 0); -1 while neither running nor opening. A caller tells
  // live input from a stalled one by it: a suspended source or a stalled device fails
  // nothing, it only stops delivering.
  qint64 LastBufferAgeMs() const {
    return (Running() || Opening()) && lastBuffer_.isValid() ? lastBuffer_.elapsed() : -1;
  }

 protected:
  void Process(std::int16_t* samples, int frames) override;
  void Delivered(int index) override;

 private:
  // Per buffer: 0 free for the audio thread, 1 full (the window thread's).
  std::unique_ptr<std::atomic<int>[]> full_;
  int fillIndex_ = 0;     // audio thread
  int fillPosition_ = 0;  // audio thread, samples
  std::atomic<std::uint64_t> dropped_{0};
  std::uint64_t filled_ = 0;
  QElapsedTimer lastBuffer_;
};

}  // namespace audioio
