#include "audioio/TAudioOut.h"

#include <algorithm>
#include <cstring>

namespace audioio {

TAudioOut::TAudioOut() : TAudioIO(Direction::Playback) {}

TAudioOut::~TAudioOut() { Stop(); }

bool TAudioOut::Start() {
  if (Running()) return false;
  if (!OpenDevice()) return false;
  queue_.Reset(static_cast<int>(buffers_.size()));
  lengths_.assign(buffers_.size(), 0);
  playing_ = -1;
  playPosition_ = 0;
  starved_ = false;
  underruns_.store(0);
  played_.store(0);
  filledCount_ = 0;
  for (int i = 0; i < static_cast<int>(buffers_.size()); ++i) Fill(i);
  return StartDevice();
}

void TAudioOut::Fill(int index) {
  int size = BufferSize();
  auto& buffer = buffers_[static_cast<std::size_t>(index)];
  if (!OnFillBuffer || !OnFillBuffer(buffer.data(), size)) return;
  lengths_[static_cast<std::size_t>(index)] = std::clamp(size, 0, BufferSize()) / 2;
  ++filledCount_;
  queue_.Push(index);
}

void TAudioOut::Delivered(int index) { Fill(index); }

void TAudioOut::Process(std::int16_t* samples, int frames) {
  int left = frames * Channels();
  while (left > 0) {
    if (playing_ < 0) {
      playing_ = queue_.Pop();
      playPosition_ = 0;
      if (playing_ < 0) {
        std::memset(samples, 0, static_cast<std::size_t>(left) * 2);
        if (!starved_) underruns_.fetch_add(1, std::memory_order_relaxed);
        starved_ = true;
        return;
      }
      starved_ = false;
    }
    const int length = lengths_[static_cast<std::size_t>(playing_)];
    const int count = std::min(left, length - playPosition_);
    std::memcpy(samples, buffers_[static_cast<std::size_t>(playing_)].data() + playPosition_,
                static_cast<std::size_t>(count) * 2);
    samples += count;
    left -= count;
    playPosition_ += count;
    if (playPosition_ >= length) {
      played_.fetch_add(1, std::memory_order_relaxed);
      Post(playing_);
      playing_ = -1;
    }
  }
}

}  // namespace audioio
