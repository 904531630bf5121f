// A single-producer, single-consumer ring of samples, without locks or allocation once
// made: the audio thread writes what it captures, the window thread takes it in place.
// What does not fit is lost, and the consumer is told where (a break: what follows does
// not continue what came before), as it is for a break the producer marks itself (the
// stream moved to another device). Made, reset and freed on the consumer's thread while
// no producer runs; Skip may be called while one does.
//
// Positions count samples from the start and never wrap (64 bits); the ring's slot of a
// position is its remainder by the capacity, a whole number of frames, so that no frame
// is split by the ring's end or by a loss.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace audioio {

class SampleRing {
 public:
  // `capacity` samples (rounded down to whole frames of `frameSamples`).
  SampleRing(std::size_t capacity, std::size_t frameSamples)
      : frame_(frameSamples), slots_(std::max(capacity - capacity % frameSamples, frameSamples)) {}

  // Producer: appends the whole frames of `count` samples that fit; the rest is lost.
  void Write(const std::int16_t* samples, std::size_t count) {
    const std::uint64_t written = written_.load(std::memory_order_relaxed);
    const std::uint64_t free = slots_.size() - (written - read_.load(std::memory_order_acquire));
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, free));
    n -= n % frame_;
    const std::size_t at = static_cast<std::size_t>(written % slots_.size());
    const std::size_t first = std::min(n, slots_.size() - at);
    std::memcpy(slots_.data() + at, samples, first * sizeof(std::int16_t));
    std::memcpy(slots_.data(), samples + first, (n - first) * sizeof(std::int16_t));
    written_.store(written + n, std::memory_order_release);
    if (n < count) Break();
  }
  // Producer: what is written from now on does not continue what was written before.
  void Break() {
    const std::uint64_t at = written_.load(std::memory_order_relaxed);
    if (at == lastBreak_) return;  // one loss of many while the ring stays full
    lastBreak_ = at;
    breakAt_.store(at, std::memory_order_relaxed);
    breaks_.fetch_add(1, std::memory_order_release);
  }

  // Consumer: the oldest samples not yet taken, as far as the ring's end, the newest
  // sample written or the next break; `gap` where a break lies just before them.
  struct Part {
    std::span<const std::int16_t> samples;
    bool gap = false;
  };
  Part Peek() {
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    const std::uint64_t breaks = breaks_.load(std::memory_order_acquire);
    const std::uint64_t breakAt = breakAt_.load(std::memory_order_relaxed);
    const std::uint64_t read = read_.load(std::memory_order_relaxed);
    std::uint64_t end = written;
    if (breaks != seenBreaks_) {
      // Only the newest break's place is kept; an older one not yet seen lies before it,
      // so it is put at the start of what is taken now (never later than it was).
      if (breaks - seenBreaks_ > 1) gap_ = true;
      if (breakAt <= read) {
        gap_ = true;
        seenBreaks_ = breaks;
      } else {
        seenBreaks_ = breaks - 1;  // the newest waits for its place
        end = std::min(end, breakAt);
      }
    }
    const std::size_t at = static_cast<std::size_t>(read % slots_.size());
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(end - read, slots_.size() - at));
    return {std::span<const std::int16_t>(slots_.data() + at, count), gap_ && count > 0};
  }
  // Consumer: the first `count` samples Peek gave are taken; the producer may write over them.
  void Drop(std::size_t count) {
    if (count == 0) return;
    gap_ = false;
    read_.store(read_.load(std::memory_order_relaxed) + count, std::memory_order_release);
  }
  // Consumer: everything written so far is passed over; what is taken next has a gap
  // before it.
  void Skip() {
    read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
    seenBreaks_ = breaks_.load(std::memory_order_acquire);
    gap_ = true;
  }
  // While no producer runs: empty, the next samples taken with a gap before them.
  void Reset() {
    written_.store(0);
    read_.store(0);
    breaks_.store(0);
    breakAt_.store(0);
    lastBreak_ = 0;
    seenBreaks_ = 0;
    gap_ = true;
  }

 private:
  const std::size_t frame_;
  std::vector<std::int16_t> slots_;
  std::atomic<std::uint64_t> written_{0};  // producer stores
  std::atomic<std::uint64_t> read_{0};     // consumer stores
  std::atomic<std::uint64_t> breaks_{0}, breakAt_{0};
  std::uint64_t lastBreak_ = 0;   // producer's own
  std::uint64_t seenBreaks_ = 0;  // consumer's own
  bool gap_ = true;               // consumer's own: a gap before the next samples taken
};

}  // namespace audioio
