// The output component. Start (refused while running or opening) sets the filled count
// to 0, asks OnFillBuffer for every buffer in turn right inside the start, queues those
// answered true and begins opening the default output; playing starts once it answers.
// Each buffer that has been played is handed to OnFillBuffer on the window thread; a true
// answer queues it again. FilledCount() is the number of buffers filled (answered true)
// since the start; during a handler call it holds the number filled before this one.
// When the queue runs dry because the window thread is late, silence plays and playing
// goes on.
//
// Refill: after a change of what the handler produces, Refill asks OnFillBuffer again for
// every buffer that is queued or playing, with FilledCount() holding during each call the
// count that buffer was first filled at; so a handler that computes its samples from the
// filled count gives the same sample indices with the new setting. The audio thread
// switches to the new samples at its next chunk, at the sample where it is: nothing is
// skipped or played twice. The new samples are written to spare copies of the buffers
// (the audio thread never reads a buffer being written); a Refill that comes while the
// audio thread has not yet switched to the previous one is done when it has.
//
// Where the device says how much of what it was handed is still queued (the sound
// server), a buffer is handed back to OnFillBuffer only once it has played (or when it
// would leave fewer than two to fill ahead), and a Refill also has the device take the
// queued samples again from the new copies; so the change is heard after the device's
// own short lead, not after its whole queue.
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
  void Refill();

  TBufferEvent OnFillBuffer;

  std::int64_t FilledCount() const { return filledCount_; }
  // Chunks in which silence had to be played (since the last start).
  std::uint64_t Underruns() const { return underruns_.load(); }
  // Buffers played to the end (since the last start).
  std::uint64_t PlayedBuffers() const { return played_.load(); }
  // Window thread: the frame (counted from the start) the device plays about now: where
  // it last said it was (the frames handed out less those it said are still queued; for
  // a device that does not say, the frames handed out), moved on by the time since, never
  // beyond what it has been handed. A change of what plays that must not reach back over
  // what has been heard starts at or after it (Instrument::HoldGenerator).
  std::int64_t PlayingFrame() const;

 protected:
  void Process(std::int16_t* samples, int frames) override;
  void Delivered(int index) override;
  void Woken() override;
  void Unplayed(int frames) override;
  int Rewind(int frames) override;

 private:
  // Asks the handler to fill buffer `index` and queues it on a true answer.
  void Fill(int index);
  // Audio thread: buffer `index` has been handed out to its end.
  void HandedOut(int index);
  // Audio thread: hands back the kept buffers that end at or before `sample`.
  void GiveBack(std::int64_t sample);
  bool SwitchPending() const {
    return published_.load(std::memory_order_relaxed) != switchedTo_.load(std::memory_order_acquire);
  }

  IndexQueue queue_;
  // Two copies of every buffer: the component's buffers_ and a spare set. The audio
  // thread reads the copy set `published_` names, switching at the start of a chunk.
  std::vector<std::vector<std::int16_t>> spare_;
  std::vector<std::int16_t*> copies_[2];
  std::atomic<int> published_{0};          // window thread writes
  std::atomic<int> switchedTo_{0};         // audio thread writes: the set it has switched to
  int reading_ = 0;                        // audio thread
  std::vector<int> lengths_;               // samples to play per buffer, set before it is queued
  std::vector<std::int64_t> fillNumbers_;  // per buffer: the filled count it was filled at
  std::vector<char> queued_;               // per buffer: queued or playing (window thread's view)
  bool refillWanted_ = false;              // a Refill waits for the audio thread's switch
  std::int64_t filledCount_ = 0;
  int playing_ = -1;      // audio thread: buffer being played, or -1
  int playPosition_ = 0;  // audio thread, samples
  bool starved_ = false;  // audio thread: the last chunk ran out of buffers
  // Audio thread, where the device tells what is unplayed: buffers handed out whole and
  // kept until played (oldest first, with the count of samples handed out at their end),
  // and buffers stepped back over, to be played again (the last one next).
  struct Kept {
    int index;
    std::int64_t end;
  };
  bool keeping_ = false;
  std::vector<Kept> kept_;
  int keptFirst_ = 0, keptCount_ = 0;
  std::vector<int> again_;
  int againCount_ = 0;
  std::int64_t handedOut_ = 0;  // samples handed to the device since the start
  // Audio thread writes, for PlayingFrame: the frames handed out, and the steady clock's
  // time (ns) at which the device would have played frame 0 had it played on evenly from
  // where it last said it was (one value, so that the place and its time never mismatch).
  void SayPlaying(std::int64_t frame);
  std::atomic<std::int64_t> handedOutFrames_{0};
  int clockRate_ = 1;  // the rate the stream was started at (set before the device runs)
  std::atomic<std::int64_t> playingOriginNs_{0};
  std::atomic<std::uint64_t> underruns_{0};
  std::atomic<std::uint64_t> played_{0};
};

}  // namespace audioio
