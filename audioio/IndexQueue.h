// A single-producer, single-consumer queue of buffer indices, without locks. The window
// thread pushes the buffers it has filled; the audio thread pops them to play. Sized
// once on the window thread while no audio thread runs.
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
  // Window thread.
  bool Push(int index) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    const std::size_t next = (tail + 1) % slots_.size();
    if (next == head_.load(std::memory_order_acquire)) return false;
    slots_[tail] = index;
    tail_.store(next, std::memory_order_release);
    return true;
  }
  // Audio thread; -1 when empty.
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
