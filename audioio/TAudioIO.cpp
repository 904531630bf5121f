#include "audioio/TAudioIO.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace audioio {

TAudioIO::TAudioIO(Direction direction) : direction_(direction) {
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  wakeNotifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
  connect(wakeNotifier_, &QSocketNotifier::activated, this, &TAudioIO::TakeDeliveries);
  retry_ = new QTimer(this);
  retry_->setSingleShot(true);
  retry_->setInterval(RetryIntervalMs);
  connect(retry_, &QTimer::timeout, this, [this] {
    if (wanted_ && !running_ && !opening_) Start();
  });
}

TAudioIO::~TAudioIO() {
  Stop();
  delete wakeNotifier_;
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void TAudioIO::Stop() {
  wanted_ = false;
  retry_->stop();
  CloseDevice();
}

void TAudioIO::Restart() {
  if (!wanted_) return;
  CloseDevice();
  Start();
}

void TAudioIO::CloseDevice() {
  if (backend_) backend_->Close();  // no audio-thread call runs after this
  backend_.reset();
  running_ = opening_ = false;
  opened_.store(false);
  reportedRate_.store(0);
  streamFailed_.store(false);
  posted_.store(0);
  movedAfter_.store(kNoMove);
  taken_ = 0;
  delivered_.Reset(std::max(numBuffers_, 1));
  std::uint64_t count;
  while (::read(wakeFd_, &count, sizeof count) > 0) {
  }
}

bool TAudioIO::OpenDevice() {
  CloseDevice();
  if (quantization_ != 16) {
    error_ = "only 16-bit samples are supported";
    return false;
  }
  if (bufferSize_ < 2 * Channels() || numBuffers_ < 1 || FrameRate() <= 0) {
    error_ = "buffer size, buffer count or frame rate out of range";
    return false;
  }
  wanted_ = true;
  retry_->stop();
  openRate_ = FrameRate();
  buffers_.assign(static_cast<std::size_t>(numBuffers_),
                  std::vector<std::int16_t>(static_cast<std::size_t>(bufferSize_ + 1) / 2, 0));
  delivered_.Reset(numBuffers_);
  return true;
}

bool TAudioIO::StartDevice() {
  backend_ = MakeBackend();
  // ALSA is handed chunks of about 20 ms; the sound server takes the buffers' size for
  // its capture fragments (unless a shorter one is asked for) and keeps its own short
  // playback queue.
  const StreamFormat format{
      direction_,     Channels(), openRate_, std::max(64, openRate_ / 50), SamplesPerBuffer() / Channels(),
      fragmentFrames_};
  std::string error;
  if (!backend_->Begin(format, *this, error)) {
    Fail(error);
    return false;
  }
  opening_ = true;
  TakeOpened();  // a device that answered at once runs already
  return true;
}

void TAudioIO::TakeOpened() {
  if (!opening_ || !opened_.load(std::memory_order_acquire)) return;
  opening_ = false;
  running_ = true;
  error_.clear();
  SetDeviceName(backend_->DeviceName());
  emit StreamStarted();
}

void TAudioIO::SetDeviceName(const std::string& name) {
  if (name == deviceName_) return;
  deviceName_ = name;
  emit DeviceChanged();
}

void TAudioIO::Fail(const std::string& text) {
  CloseDevice();
  error_ = text.empty() ? "audio stream failed" : text;
  if (wanted_) retry_->start();
  emit StreamFailed();
}

void TAudioIO::Wake() {
  const std::uint64_t one = 1;
  // A full counter (never reached) or an interrupted write still leaves it readable.
  [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void TAudioIO::RewriteDevice() {
  if (backend_ && running_) backend_->Rewrite();
}

void TAudioIO::SetDeviceFragment(int frames) {
  fragmentFrames_ = frames;
  if (backend_) backend_->SetFragment(frames > 0 ? frames : SamplesPerBuffer() / Channels());
}

void TAudioIO::Post(int index) {
  delivered_.Push(index);  // never full: each buffer is handed over at most once at a time
  posted_.store(posted_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  Wake();
}

void TAudioIO::Opened() {
  opened_.store(true, std::memory_order_release);
  Wake();
}

// Process, Post and Moved run on the same audio thread, so the count of buffers handed
// over says which buffers the old device filled.
void TAudioIO::Moved() {
  movedAfter_.store(posted_.load(std::memory_order_relaxed), std::memory_order_release);
  Wake();
}

void TAudioIO::FollowMove() {
  std::uint64_t after = movedAfter_.load(std::memory_order_acquire);
  if (after == kNoMove || taken_ < after || !backend_) return;
  movedAfter_.compare_exchange_strong(after, kNoMove);  // a newer move stays pending
  SetDeviceName(backend_->DeviceName());
}

void TAudioIO::DeviceRate(int framesPerSecond) {
  reportedRate_.store(framesPerSecond, std::memory_order_release);
  Wake();
}

// A report may come before the stream runs (ALSA says it before it opens), and before a
// failure: the rate is kept either way, so that a retry opens at it.
bool TAudioIO::TakeDeviceRate() {
  const int rate = reportedRate_.exchange(0, std::memory_order_acquire);
  if (rate <= 0) return false;
  deviceFrameRate_ = rate;
  if (!followDevice_ || (!running_ && !opening_) || rate == openRate_) return false;
  CloseDevice();
  Start();
  return true;
}

void TAudioIO::Failed(const char* text) {
  std::snprintf(failure_, sizeof failure_, "%s", text);
  streamFailed_.store(true, std::memory_order_release);
  Wake();
}

void TAudioIO::TakeDeliveries() {
  std::uint64_t count;
  while (::read(wakeFd_, &count, sizeof count) > 0) {
  }
  if (TakeDeviceRate()) return;  // opened again: nothing of the old stream is taken
  TakeOpened();
  if (opening_ && streamFailed_.load(std::memory_order_acquire)) Fail(failure_);
  if (!running_) return;
  for (int index = delivered_.Pop(); index >= 0 && running_; index = delivered_.Pop()) {
    FollowMove();
    ++taken_;
    Delivered(index);
  }
  if (running_) FollowMove();
  if (running_ && streamFailed_.load(std::memory_order_acquire)) Fail(failure_);
  if (running_) Woken();
}

}  // namespace audioio
