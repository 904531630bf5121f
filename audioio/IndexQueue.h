// A single-producer, single-consumer queue of buffer indices, without locks or
// allocation once sized: one thread pushes, the other pops (the window thread queues
// filled buffers for the audio thread to play; the audio thread hands full or played
// buffers back). Sized on the window thread while no audio thread runs.
#pragma once

#include <atomic>
#include <vector>

namespace audioio {

class IndexQueue {
 public:
  void Reset(int capacity) {
    slots_.assign(static_cast<std::size_t>(capacity) + 1, -1);
    head_.store(0);
    tail_.store(0);
  }
  // The producing thread.
  bool Push(int index) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t next = (tail + 1) % slots_.size();
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = index;
    tail_.store(next, std::memory_order_release);
    return true;
  }
  // The consuming thread; -1 when empty.
  int Pop() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return -1;
    const int index = slots_[head];
    head_.store((head + 1) % slots_.size(), std::memory_order_release);
    return index;
  }

 private:
  std::vector<int> slots_{-1};
  std::atomic<std::size_t> head_{0}, tail_{0};
};

}  // namespace audioio
