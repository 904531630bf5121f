#include "audioio/TAudioIO.h"

#include <QMetaObject>
#include <algorithm>
#include <cstdio>

namespace audioio {

TAudioIO::TAudioIO(Direction direction) : direction_(direction) {}

TAudioIO::~TAudioIO() { Stop(); }

void TAudioIO::Stop() {
  if (backend_) backend_->Close();
  backend_.reset();
  running_ = false;
  ++generation_;
}

bool TAudioIO::OpenDevice() {
  Stop();
  error_.clear();
  if (quantization_ != 16) {
    error_ = "only 16-bit samples are supported";
    return false;
  }
  if (bufferSize_ < 2 * Channels() || numBuffers_ < 1 || frameRate_ <= 0) {
    error_ = "buffer size, buffer count or frame rate out of range";
    return false;
  }
  buffers_.assign(static_cast<std::size_t>(numBuffers_),
                  std::vector<std::int16_t>(static_cast<std::size_t>(bufferSize_ + 1) / 2, 0));
  backend_ = MakeBackend();
  // Chunks of about 20 ms keep buffers arriving evenly.
  const StreamFormat format{direction_, Channels(), frameRate_, std::max(64, frameRate_ / 50)};
  std::string error;
  if (!backend_->Open(format, *this, error)) {
    Fail(error);
    return false;
  }
  return true;
}

bool TAudioIO::StartDevice() {
  std::string error;
  if (!backend_->Start(error)) {
    Fail(error);
    return false;
  }
  running_ = true;
  return true;
}

void TAudioIO::Fail(const std::string& text) {
  Stop();
  error_ = text.empty() ? "audio stream failed" : text;
}

void TAudioIO::Post(int index) {
  const std::uint64_t generation = generation_.load(std::memory_order_relaxed);
  QMetaObject::invokeMethod(
      this,
      [this, generation, index] {
        if (generation != generation_.load(std::memory_order_relaxed) || !running_) return;
        if (index == kFailure) Fail(failure_);
        else Delivered(index);
      },
      Qt::QueuedConnection);
}

void TAudioIO::Failed(const char* text) {
  std::snprintf(failure_, sizeof failure_, "%s", text);
  Post(kFailure);
}

}  // namespace audioio
