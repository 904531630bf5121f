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
  fragment_.store(0);
  // No audio thread runs here: the ring is made anew for this stream's settings (what
  // comes does not continue what came), or freed while the tap is closed.
  ring_.reset();
  if (TapOpen()) MakeRing();
  ++tapEpoch_;
  return StartDevice();
}

// The audio thread reads ring_ only once it sees the tap open (or in a stream started
// after this), so it is never written while that thread may read it.
void TAudioIn::MakeRing() {
  const auto channels = static_cast<std::size_t>(Channels());
  const auto frames = static_cast<std::size_t>(FrameRate()) * kLiveRingMs / 1000;
  ring_ = std::make_unique<SampleRing>(
      std::max(frames * channels, static_cast<std::size_t>(SamplesPerBuffer())), channels);
}

void TAudioIn::OpenTap() {
  if (TapOpen()) return;
  if (ring_)
    ring_->Skip();  // what an audio thread may still have written belongs to the last opening
  else
    MakeRing();
  ++tapEpoch_;
  tapOpen_.store(true, std::memory_order_release);
  SetDeviceFragment(std::max(1, FrameRate() * kLiveFragmentMs / 1000));
}

void TAudioIn::CloseTap() {
  if (!TapOpen()) return;
  tapOpen_.store(false, std::memory_order_release);
  SetDeviceFragment(0);
}

void TAudioIn::Process(std::int16_t* samples, int frames) {
  int left = frames * Channels();
  if (tapOpen_.load(std::memory_order_acquire)) {
    ring_->Write(samples, static_cast<std::size_t>(left));
    Wake();
  }
  const int capacity = SamplesPerBuffer();
  while (left > 0) {
    if (full_[fillIndex_].load(std::memory_order_acquire) != 0) {
      dropped_.fetch_add(static_cast<std::uint64_t>(left), std::memory_order_relaxed);
      return;
    }
    std::vector<std::int16_t>& buffer = buffers_[static_cast<std::size_t>(fillIndex_)];
    const int count = std::min(left, capacity - fillPosition_);
    std::memcpy(buffer.data() + fillPosition_, samples, static_cast<std::size_t>(count) * 2);
    samples += count;
    left -= count;
    fillPosition_ += count;
    if (fillPosition_ == capacity) {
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

// Each part is raised once and then taken; a handler that closes the tap or opens the
// stream again (a reset) ends the round, and what it left is dropped with the ring.
void TAudioIn::Woken() {
  const std::uint64_t epoch = tapEpoch_;
  while (TapOpen() && ring_ && epoch == tapEpoch_) {
    const SampleRing::Part part = ring_->Peek();
    if (part.samples.empty()) return;
    if (OnLive) OnLive(part.samples, part.gap);
    if (epoch != tapEpoch_ || !ring_) return;
    ring_->Drop(part.samples.size());
  }
}

// The audio thread, in order with Process: what the new device captures does not continue
// what the old one did.
void TAudioIn::Moved() {
  TAudioIO::Moved();
  if (tapOpen_.load(std::memory_order_acquire)) ring_->Break();
}

void TAudioIn::Lost() {
  if (tapOpen_.load(std::memory_order_acquire)) ring_->Break();
}

}  // namespace audioio
