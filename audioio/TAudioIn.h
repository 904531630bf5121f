// The capture component. Its buffers are filled in rotation from the device; each full
// buffer is raised as OnBufferFilled(Buffer, Size) on the window thread and goes back for
// refilling only if the handler returns true. While no buffer is free, incoming samples
// are dropped and counted (DroppedSamples).
//
// The live tap: while it is open, the capture is also handed over as it comes, beside
// the buffers, which are filled, raised and dropped exactly as without it. The audio
// thread copies each fragment the device delivers into a ring (SampleRing.h) as well and
// wakes the window thread, which raises OnLive with what has come since it last looked.
// Opening the tap asks the device for fragments of kLiveFragmentMs (the sound server
// changes them on the running stream, and a stream opened while the tap is open opens
// with them); closing it gives the device the buffer's size back, so that a closed tap
// costs no wake-up. ALSA is always handed chunks of about 20 ms, which the tap then gets.
#pragma once

#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <span>

#include "audioio/SampleRing.h"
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

  // The fragment the tap asks the device for: each one wakes the audio thread and the
  // window thread, some 60 to 110 µs of a core each here, so 20 ms costs half of 10 ms (1 % of
  // a core against 2 % for the engine alone) and still gives a view 50 blocks a second.
  static constexpr int kLiveFragmentMs = 20;
  // Opens and closes the live tap (window thread). The ring holds kLiveRingMs of samples
  // for a window thread that falls behind; it is made when the tap opens and kept until
  // the stream is next opened with the tap closed.
  static constexpr int kLiveRingMs = 500;
  void OpenTap();
  void CloseTap();
  bool TapOpen() const { return tapOpen_.load(std::memory_order_relaxed); }
  // While the tap is open: captured frames (interleaved), in order, as they came since the
  // last call; `gap` where samples were lost just before them (the window thread fell
  // kLiveRingMs behind, the stream was opened again or moved to another device, the
  // server lost some, or the tap was just opened). `samples` is valid during the call only. Window thread.
  std::function<void(std::span<const std::int16_t> samples, bool gap)> OnLive;
  // Frames the device hands over at a time, as it last said (0: not said since the start).
  int FragmentFrames() const { return fragment_.load(std::memory_order_relaxed); }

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
  void Woken() override;
  void Moved() override;
  void Lost() override;
  void Fragment(int frames) override { fragment_.store(frames, std::memory_order_relaxed); }

 private:
  void MakeRing();
  // Per buffer: 0 free for the audio thread, 1 full (the window thread's).
  std::unique_ptr<std::atomic<int>[]> full_;
  int fillIndex_ = 0;     // audio thread
  int fillPosition_ = 0;  // audio thread, samples
  std::atomic<std::uint64_t> dropped_{0};
  std::uint64_t filled_ = 0;
  QElapsedTimer lastBuffer_;
  std::atomic<bool> tapOpen_{false};  // set by the window thread, read by the audio thread
  std::unique_ptr<SampleRing> ring_;  // made and freed while no audio thread runs, or before the tap opens
  std::uint64_t tapEpoch_ = 0;        // window thread: counts resets, so a handler's Restart is seen
  std::atomic<int> fragment_{0};
};

}  // namespace audioio
