/*
 * Plays buffers filled by a handler and can replace samples already queued without losing the
 * place. On the window thread Fill writes the published copy set and queues the index; on the
 * audio thread Process copies the samples out, and the index returns through Post to Delivered,
 * which fills it again. Refill writes the other set, publishes it and has the device take its
 * queue again, and Process changes sets at its next chunk. Once the device reports through
 * Unplayed, finished buffers are kept for Rewind to step back into.
 */
#include "audioio/TAudioOut.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace audioio {

TAudioOut::TAudioOut() : TAudioIO(Direction::Playback) {}

// The stream has to stop here, while the copies and the queue that the audio thread uses still
// exist; they are gone by the time the base destructor runs.
TAudioOut::~TAudioOut() { Stop(); }

bool TAudioOut::Start() {
  if (Running() || Opening()) return false;
  if (!OpenDevice()) return false;
  const std::size_t count = buffers_.size();
  spare_.assign(count, std::vector<std::int16_t>(buffers_.front().size(), 0));
  for (int set : {0, 1}) copies_[set].resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    copies_[0][i] = buffers_[i].data();
    copies_[1][i] = spare_[i].data();
  }
  published_.store(0);
  switchedTo_.store(0);
  reading_ = 0;
  refillWanted_ = false;
  queue_.Reset(static_cast<int>(count));
  lengths_.assign(count, 0);
  fillNumbers_.assign(count, 0);
  queued_.assign(count, 0);
  playing_ = -1;
  playPosition_ = 0;
  starved_ = false;
  keeping_ = false;
  // One slot per buffer is reserved here, so the audio thread never has to grow these lists.
  kept_.assign(count, Kept{-1, 0});
  keptFirst_ = keptCount_ = 0;
  again_.assign(count, -1);
  againCount_ = 0;
  handedOut_ = 0;
  clockRate_ = std::max(FrameRate(), 1);
  SayPlaying(0);
  underruns_.store(0);
  played_.store(0);
  filledCount_ = 0;
  for (int i = 0; i < static_cast<int>(count); ++i) Fill(i);
  // This comes last: once the device runs, the audio thread uses the plain fields set above.
  return StartDevice();
}

void TAudioOut::Fill(int index) {
  const auto i = static_cast<std::size_t>(index);
  const int set = published_.load(std::memory_order_relaxed);
  std::int16_t* samples = copies_[set][i];
  int size = BufferSize();
  // A declined buffer is not queued, so it never comes back through Delivered and is not asked for
  // again until the next Start.
  if (!OnFillBuffer || !OnFillBuffer(samples, size)) return;
  // Bytes become samples, 8192 giving 4096; the clamp keeps the audio thread inside the buffer
  // whatever size the handler answers.
  lengths_[i] = std::clamp(size, 0, BufferSize()) / 2;
  // Until the audio thread has switched to the published set it may read either.
  if (SwitchPending()) std::memcpy(copies_[1 - set][i], samples, static_cast<std::size_t>(lengths_[i]) * 2);
  fillNumbers_[i] = filledCount_;
  ++filledCount_;
  queued_[i] = 1;
  queue_.Push(index);
}

void TAudioOut::Refill() {
  if (!Running() && !Opening()) return;
  if (SwitchPending()) {
    refillWanted_ = true;  // done once the audio thread has taken the last one (Woken)
    return;
  }
  refillWanted_ = false;
  const int next = 1 - published_.load(std::memory_order_relaxed);
  const std::int64_t filled = filledCount_;
  for (std::size_t i = 0; i < queued_.size(); ++i) {
    if (!queued_[i]) continue;
    filledCount_ = fillNumbers_[i];
    int size = BufferSize();
    // The size answered here is ignored: the buffer keeps its first length, which the audio thread
    // may be using now.
    if (!OnFillBuffer || !OnFillBuffer(copies_[next][i], size))  // declined: the old samples stay
      std::memcpy(copies_[next][i], copies_[1 - next][i], static_cast<std::size_t>(lengths_[i]) * 2);
  }
  filledCount_ = filled;
  published_.store(next, std::memory_order_release);
  RewriteDevice();
}

void TAudioOut::Delivered(int index) {
  queued_[static_cast<std::size_t>(index)] = 0;
  Fill(index);
}

void TAudioOut::Woken() {
  if (refillWanted_ && !SwitchPending()) Refill();
}

namespace {
std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

// No allocation, lock or wait: a read of the clock and two stores.
void TAudioOut::SayPlaying(std::int64_t frame) {
  handedOutFrames_.store(handedOut_ / Channels(), std::memory_order_relaxed);
  const std::int64_t rate = clockRate_;
  // Frame 24000 at 48000 frames/s puts the origin half a second before now. The release store lets
  // a reader that sees this origin also see the frame count stored above.
  playingOriginNs_.store(SteadyNs() - frame * 1'000'000'000 / rate, std::memory_order_release);
}

std::int64_t TAudioOut::PlayingFrame() const {
  const std::int64_t origin = playingOriginNs_.load(std::memory_order_acquire);
  const std::int64_t handed = handedOutFrames_.load(std::memory_order_relaxed);
  const std::int64_t rate = clockRate_;
  const std::int64_t since = std::max<std::int64_t>(SteadyNs() - origin, 0);
  // ns * rate stays within 64 bits for some 5 hours at 192000 frames/s; split for longer.
  const std::int64_t seconds = since / 1'000'000'000, rest = since % 1'000'000'000;
  // For 2.5 s at 48000 this gives 96000 + 24000 = 120000, capped at the frames handed out.
  return std::min(handed, seconds * rate + rest * rate / 1'000'000'000);
}

void TAudioOut::Process(std::int16_t* samples, int frames) {
  const int set = published_.load(std::memory_order_acquire);
  if (set != reading_) {  // a Refill: go on from the same sample in the new copies
    reading_ = set;
    switchedTo_.store(set, std::memory_order_release);
    Wake();
  }
  int left = frames * Channels();
  while (left > 0) {
    if (playing_ < 0) {
      // Buffers that Rewind stepped back over come before the queue, since they were taken from it
      // earlier.
      playing_ = againCount_ > 0 ? again_[static_cast<std::size_t>(--againCount_)] : queue_.Pop();
      playPosition_ = 0;
      if (playing_ < 0) {
        std::memset(samples, 0, static_cast<std::size_t>(left) * 2);
        // Silent chunks in a row count as one underrun, until a buffer is taken again.
        if (!starved_) underruns_.fetch_add(1, std::memory_order_relaxed);
        starved_ = true;
        // Nothing before the silence can be taken again.
        handedOut_ += left;
        GiveBack(handedOut_);
        if (!keeping_) SayPlaying(handedOut_ / Channels());
        return;
      }
      starved_ = false;
    }
    const int length = lengths_[static_cast<std::size_t>(playing_)];
    const int count = std::min(left, length - playPosition_);
    std::memcpy(samples, copies_[reading_][static_cast<std::size_t>(playing_)] + playPosition_,
                static_cast<std::size_t>(count) * 2);
    samples += count;
    left -= count;
    playPosition_ += count;
    handedOut_ += count;
    if (playPosition_ >= length) {
      HandedOut(playing_);
      playing_ = -1;
    }
  }
  if (!keeping_) SayPlaying(handedOut_ / Channels());
}

void TAudioOut::HandedOut(int index) {
  if (!keeping_) {
    played_.fetch_add(1, std::memory_order_relaxed);
    Post(index);
    return;
  }
  const std::size_t slot = static_cast<std::size_t>(keptFirst_ + keptCount_) % kept_.size();
  kept_[slot] = Kept{index, handedOut_};
  ++keptCount_;
  // Whatever the device says, two buffers stay free to be filled ahead, so that its queue
  // never runs dry for want of one; what is handed back early can no longer be taken again.
  const int most = std::max(1, static_cast<int>(kept_.size()) - 2);
  // With 4 buffers `most` is 2, so finishing a third hands back the oldest.
  if (keptCount_ > most) GiveBack(kept_[static_cast<std::size_t>(keptFirst_)].end);
}

void TAudioOut::GiveBack(std::int64_t sample) {
  while (keptCount_ > 0 && kept_[static_cast<std::size_t>(keptFirst_)].end <= sample) {
    played_.fetch_add(1, std::memory_order_relaxed);
    Post(kept_[static_cast<std::size_t>(keptFirst_)].index);
    keptFirst_ = (keptFirst_ + 1) % static_cast<int>(kept_.size());
    --keptCount_;
  }
}

void TAudioOut::Unplayed(int frames) {
  keeping_ = true;
  // With 12288 stereo samples handed out and 1024 frames unplayed, the limit is 10240: a buffer
  // ending at 8192 goes back, one ending at 12288 stays.
  GiveBack(handedOut_ - static_cast<std::int64_t>(frames) * Channels());
  SayPlaying(std::max<std::int64_t>(handedOut_ / Channels() - frames, 0));
}

// Steps back through the current buffer, then the kept ones from the newest. With mono buffers of
// 4096 samples and the current one at 1000, going back 3000 leaves the previous buffer at 2096.
// The result is smaller than asked when the kept buffers run out.
int TAudioOut::Rewind(int frames) {
  const int wanted = frames * Channels();
  int back = 0;
  while (back < wanted) {
    if (playing_ >= 0 && playPosition_ > 0) {
      const int step = std::min(wanted - back, playPosition_);
      playPosition_ -= step;
      back += step;
      continue;
    }
    if (keptCount_ == 0) break;
    --keptCount_;
    const Kept last = kept_[static_cast<std::size_t>(keptFirst_ + keptCount_) % kept_.size()];
    // The buffer being left is at its start, so it waits here to be played whole after the earlier
    // one.
    if (playing_ >= 0) again_[static_cast<std::size_t>(againCount_++)] = playing_;
    playing_ = last.index;
    playPosition_ = lengths_[static_cast<std::size_t>(playing_)];
  }
  handedOut_ -= back;
  return back / Channels();
}

}  // namespace audioio
