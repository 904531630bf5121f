// Audio components: TAudioIn captures from the sound server's default input, TAudioOut
// plays to its default output, both as PCM in a ring of fixed buffers.
//
// Settings (set them before Start, or call Restart after): BufferSize in bytes (default
// 8192), NumBuffers (default 4), FrameRate (default 22050), Stereo (default mono),
// Quantization in bits (16, the only one supported), and whether the stream plays at the
// device's own rate instead (SetFollowDeviceRate; playback).
//
// The device's rate: a playback backend says at which rate its device plays (the sound
// server: the sink's own rate, asked when the stream opens and when it is moved; ALSA:
// the rate it picks of those the device supports), so that a stream that follows it is
// never resampled by the server. A following stream is opened at the rate last reported
// (kAssumedDeviceRate before any report); when the device turns out to play at another
// one (the first open, a move to another sink), the component opens it again at that
// rate at once, with no error said: a short gap, then the samples at the new rate.
//
// Threads and ownership:
// - Every method and every event (OnBufferFilled, OnFillBuffer) runs on the window
//   thread, the thread that created the component.
// - The audio thread only copies samples between the device and the component's buffers;
//   it never allocates, never takes a lock and never touches a buffer the window thread
//   holds. It hands the index of a full or played buffer over through a lock-free queue
//   and wakes the window thread's event loop through an eventfd, which a socket notifier
//   watches; so the handover reaches a loop that is blocked waiting for events.
// - The component owns its buffers and lends one at a time to an event handler.
// - Start never waits on the sound server: it fails at once only where that is known at
//   once (a refused setting, no server and no other device); otherwise the device is
//   opened in the background (Opening()) and the component runs once it answers. A
//   server that does not answer within a few seconds is a failure like any other.
// - Failures (no server, no device, a refused format, a server that does not answer, the
//   server going away) are kept as ErrorText(); nothing is thrown. A started component
//   heals itself: after a failure it tries to open and start the device again every
//   RetryIntervalMs until it runs or Stop is called. Stop and destroying a component stop
//   the stream and release the device at once, whatever the server does; no event
//   follows.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audioio/Backend.h"
#include "audioio/IndexQueue.h"

class QSocketNotifier;
class QTimer;

namespace audioio {

// A buffer event: the buffer, its size in bytes (by reference) and the handler's answer.
using TBufferEvent = std::function<bool(void* Buffer, int& Size)>;

class TAudioIO : public QObject, protected StreamClient {
  Q_OBJECT
 public:
  ~TAudioIO() override;

  static constexpr int kDefaultBufferBytes = 8192;
  int BufferSize() const { return bufferSize_; }
  void SetBufferSize(int bytes) { bufferSize_ = bytes; }
  int NumBuffers() const { return numBuffers_; }
  void SetNumBuffers(int count) { numBuffers_ = count; }
  // The rate the samples are made at, frames per second: the one set, or for a stream
  // that follows the device, the device's as last reported (kAssumedDeviceRate until a
  // report). While the stream runs or opens it is the rate the stream was opened at.
  int FrameRate() const {
    return followDevice_ ? (deviceFrameRate_ > 0 ? deviceFrameRate_ : kAssumedDeviceRate) : frameRate_;
  }
  void SetFrameRate(int rate) { frameRate_ = rate; }
  bool FollowsDeviceRate() const { return followDevice_; }
  void SetFollowDeviceRate(bool follow) { followDevice_ = follow; }
  // The rate the device said it plays at (0: not said yet); it stays after the stream
  // closes, so that the next open starts at it.
  int DeviceFrameRate() const { return deviceFrameRate_; }
  // Most sound cards and servers run at this rate.
  static constexpr int kAssumedDeviceRate = 48000;
  bool Stereo() const { return stereo_; }
  void SetStereo(bool stereo) { stereo_ = stereo; }
  int Quantization() const { return quantization_; }
  void SetQuantization(int bits) { quantization_ = bits; }

  // Opens the device and starts the stream; false if refused (running or opening
  // already) or failed at once. After a failure the component keeps trying until Stop.
  virtual bool Start() = 0;
  // Stops the stream, releases the device and stops trying.
  void Stop();
  // A started component (running, opening or waiting to try again) closes the device and
  // opens it again with the settings as they are now; a stopped one does nothing.
  void Restart();
  // A failed start or stream is tried again after this long.
  static constexpr int RetryIntervalMs = 1000;
  // The stream runs.
  bool Running() const { return running_; }
  // Started and waiting for the device to answer (at most a few seconds).
  bool Opening() const { return opening_; }
  // The last failure, empty if none; it stays while the device is opened again and is
  // cleared once the stream runs.
  const std::string& ErrorText() const { return error_; }
  // The server's name of the device the stream uses (empty if unknown or never started);
  // it stays after a failure, so that it names the device being retried. It follows the
  // stream when the server moves it: the buffers handed over after DeviceChanged() come
  // from the new device, those before it from the old one.
  const std::string& DeviceName() const { return deviceName_; }

 signals:
  // The stream runs (the device has answered; DeviceName() names it now). Raised on the
  // window thread, within Start where the device answers at once.
  void StreamStarted();
  // DeviceName() has changed: the server moved the stream, or a reopen after a fault
  // found another device. Window thread; before StreamStarted when a start finds it.
  void DeviceChanged();
  // The stream has failed or could not be opened (ErrorText() says why); it is opened
  // again while it is wanted. Window thread, also within Start.
  void StreamFailed();

 protected:
  explicit TAudioIO(Direction direction);

  // Checks the settings and sizes the buffers (window thread).
  bool OpenDevice();
  // Begins opening and starting the device; true unless it failed at once.
  bool StartDevice();
  // Audio thread: has Delivered(index) called on the window thread later, unless the
  // stream has been closed by then. Never allocates, locks or waits.
  void Post(int index);
  // Window thread: a buffer that the audio thread reported (full or played).
  virtual void Delivered(int index) = 0;
  // Window thread, after the deliveries of a wake-up while running.
  virtual void Woken() {}
  // Audio thread: wakes the window thread's event loop.
  void Wake();
  // Window thread: has the running device take again what it holds and has not played
  // (AudioBackend::Rewrite).
  void RewriteDevice();
  // Window thread, capture: the device is to hand samples over in fragments of about
  // this many frames (0: one buffer's), from now on where it can change them while it
  // runs (AudioBackend::SetFragment) and at every open.
  void SetDeviceFragment(int frames);
  int SamplesPerBuffer() const { return bufferSize_ / 2; }
  int Channels() const { return stereo_ ? 2 : 1; }

  void Opened() override;
  void Failed(const char* text) override;
  void Moved() override;
  void DeviceRate(int framesPerSecond) override;

  std::vector<std::vector<std::int16_t>> buffers_;

 private:
  void Fail(const std::string& text);
  // Releases the device; what was handed over and not yet taken is dropped.
  void CloseDevice();
  // Window thread: takes what the audio thread handed over, and the device's answer.
  void TakeDeliveries();
  // Window thread: a stream that the device reports open starts running.
  void TakeOpened();
  // Window thread: takes the new device's name once every buffer handed over before the
  // move has been delivered.
  void FollowMove();
  // Window thread: takes the device's rate as reported; true if the stream is opened
  // again at it.
  bool TakeDeviceRate();
  void SetDeviceName(const std::string& name);

  Direction direction_;
  int bufferSize_ = kDefaultBufferBytes;
  int numBuffers_ = 4;
  int frameRate_ = 22050;
  bool followDevice_ = false;
  int deviceFrameRate_ = 0;
  int openRate_ = 0;        // the rate the stream in use was opened at
  int fragmentFrames_ = 0;  // capture: the fragment asked for (0: a buffer's)
  bool stereo_ = false;
  int quantization_ = 16;
  bool running_ = false;
  bool opening_ = false;
  std::string error_;
  std::string deviceName_;
  bool wanted_ = false;  // started and not stopped: a failure is retried
  std::unique_ptr<AudioBackend> backend_;
  IndexQueue delivered_;                   // audio thread pushes, window thread pops
  std::atomic<bool> opened_{false};        // set by the device's thread
  std::atomic<int> reportedRate_{0};       // set by the device's thread: its rate (0: none new)
  std::atomic<bool> streamFailed_{false};  // set by the audio thread after failure_
  char failure_[256] = {};                 // written by the audio thread before the flag
  // A move: how many buffers the audio thread had handed over before it (kNoMove: none
  // pending), against the count handed over and the count the window thread has taken.
  static constexpr std::uint64_t kNoMove = ~std::uint64_t{0};
  std::atomic<std::uint64_t> posted_{0}, movedAfter_{kNoMove};
  std::uint64_t taken_ = 0;
  int wakeFd_ = -1;  // eventfd
  QSocketNotifier* wakeNotifier_ = nullptr;
  QTimer* retry_ = nullptr;
};

}  // namespace audioio
