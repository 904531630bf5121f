/*
 * Splits the chunks the device delivers into fixed-size buffers, filled in strict rotation on the
 * audio thread. A full buffer is flagged in full_ and posted; Delivered raises it to the handler
 * on the window thread and clears the flag to free it. Process drops the rest of its chunk when
 * the next buffer in turn is still flagged.
 */
#include "audioio/TAudioIn.h"

#include <algorithm>
#include <cstring>

namespace audioio {

TAudioIn::TAudioIn() : TAudioIO(Direction::Capture) {}

TAudioIn::~TAudioIn() { Stop(); }

bool TAudioIn::Start() {
  if (Running() || Opening()) return false;
  if (!OpenDevice()) return false;
  full_ = std::make_unique<std::atomic<int>[]>(buffers_.size());
  for (std::size_t i = 0; i < buffers_.size(); ++i) full_[i].store(0);
  fillIndex_ = 0;
  fillPosition_ = 0;
  dropped_.store(0);
  filled_ = 0;
  lastBuffer_.start();
  return StartDevice();
}

void TAudioIn::Process(std::int16_t* samples, int frames) {
  int left = frames * Channels();
  const int capacity = SamplesPerBuffer();
  while (left > 0) {
    if (full_[fillIndex_].load(std::memory_order_acquire) != 0) {
      dropped_.fetch_add(static_cast<std::uint64_t>(left), std::memory_order_relaxed);
      return;
    }
    std::vector<std::int16_t>& buffer = buffers_[static_cast<std::size_t>(fillIndex_)];
    // With room for 96 samples and 200 left, 96 go here and 104 into the next buffer.
    const int count = std::min(left, capacity - fillPosition_);
    std::memcpy(buffer.data() + fillPosition_, samples, static_cast<std::size_t>(count) * 2);
    samples += count;
    left -= count;
    fillPosition_ += count;
    if (fillPosition_ == capacity) {
      // Flagged before posting: set afterwards, it could overwrite the clearing done in Delivered
      // and leave the buffer full for good.
      full_[fillIndex_].store(1, std::memory_order_release);
      Post(fillIndex_);
      fillIndex_ = (fillIndex_ + 1) % static_cast<int>(buffers_.size());
      fillPosition_ = 0;
    }
  }
}

void TAudioIn::Delivered(int index) {
  ++filled_;
  lastBuffer_.start();
  int size = BufferSize();
  const bool refill =
      !OnBufferFilled || OnBufferFilled(buffers_[static_cast<std::size_t>(index)].data(), size);
  if (refill) full_[index].store(0, std::memory_order_release);
}

}  // namespace audioio
