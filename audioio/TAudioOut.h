// The output component. Start (refused while running) opens the default output, sets
// the filled count to 0, asks OnFillBuffer for every buffer in turn right inside the
// start, queues those answered true and starts playing. Each buffer that has been
// played is handed to OnFillBuffer on the window thread; a true answer queues it again.
// FilledCount() is the number of buffers filled (answered true) since the start; during
// a handler call it holds the number filled before this one. When the queue runs dry
// because the window thread is late, silence plays and playing goes on.
#pragma once

#include <atomic>

#include "audioio/IndexQueue.h"
#include "audioio/TAudioIO.h"

namespace audioio {

class TAudioOut : public TAudioIO {
  Q_OBJECT
 public:
  TAudioOut();
  ~TAudioOut() override;

  bool Start() override;

  TBufferEvent OnFillBuffer;

  std::int64_t FilledCount() const { return filledCount_; }
  // Chunks in which silence had to be played (since the last start).
  std::uint64_t Underruns() const { return underruns_.load(); }
  // Buffers played to the end (since the last start).
  std::uint64_t PlayedBuffers() const { return played_.load(); }

 protected:
  void Process(std::int16_t* samples, int frames) override;
  void Delivered(int index) override;

 private:
  // Asks the handler to fill buffer `index` and queues it on a true answer.
  void Fill(int index);

  IndexQueue queue_;
  std::vector<int> lengths_;  // samples to play per buffer, set before it is queued
  std::int64_t filledCount_ = 0;
  int playing_ = -1;      // audio thread: buffer being played, or -1
  int playPosition_ = 0;  // audio thread, samples
  bool starved_ = false;  // audio thread: the last chunk ran out of buffers
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<std::uint64_t> played_{0};
};

}  // namespace audioio
