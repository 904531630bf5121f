#include "audioio/PulseBackend.h"

#include <pulse/pulseaudio.h>

#include <cstdio>

namespace audioio {

namespace {

// How long opening may wait for the server before it gives up.
constexpr pa_usec_t kOpenDeadline = 3 * PA_USEC_PER_SEC;

// The server's side of the latency: about 200 ms queued for playback, so that "played"
// means soon to be heard yet a busy machine rides without gaps; capture handed over in
// chunks of the requested size.
constexpr int kPlaybackQueueMs = 200;

const char* StreamName(Direction direction) {
  return direction == Direction::Capture ? "KAVOLT – měření" : "KAVOLT – generátor";
}
// "production" places the measurement among recording tools; "test" marks the generator
// as a test tone, so that no policy ducks or corks it as if it were music.
const char* StreamRole(Direction direction) {
  return direction == Direction::Capture ? "production" : "test";
}

// A Czech reason for a libpulse error code, for the window and the log.
void Describe(int code, char* text, std::size_t size) {
  switch (code) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
      std::snprintf(text, size, "zvukový server neběží");
      break;
    case PA_ERR_TIMEOUT:
      std::snprintf(text, size, "zvukový server neodpovídá");
      break;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
      std::snprintf(text, size, "zvukový server se odpojil");
      break;
    case PA_ERR_NOENTITY:
      std::snprintf(text, size, "zvukové zařízení nenalezeno");
      break;
    default:
      std::snprintf(text, size, "chyba zvukového serveru (%s)", pa_strerror(code));
  }
}

}  // namespace

PulseBackend::~PulseBackend() { Close(); }

void PulseBackend::Fail(const char* text) {
  if (failed_) return;
  failed_ = true;
  if (text != failure_) std::snprintf(failure_, sizeof failure_, "%s", text);
  if (started_ && streamReady_) client_->Failed(failure_);
  pa_threaded_mainloop_signal(loop_, 0);
}

void PulseBackend::ContextChanged(pa_context* context, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      backend->wasReady_ = true;
      pa_threaded_mainloop_signal(backend->loop_, 0);
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
      const int code = pa_context_errno(context);
      Describe(backend->wasReady_ && code == PA_ERR_CONNECTIONREFUSED ? PA_ERR_CONNECTIONTERMINATED : code,
               backend->failure_, sizeof backend->failure_);
      backend->Fail(backend->failure_);
      break;
    }
    default:
      break;
  }
}

void PulseBackend::StreamChanged(pa_stream* stream, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
      backend->streamReady_ = true;
      pa_threaded_mainloop_signal(backend->loop_, 0);
      break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      Describe(pa_context_errno(backend->context_), backend->failure_, sizeof backend->failure_);
      backend->Fail(backend->failure_);
      break;
    default:
      break;
  }
}

void PulseBackend::Readable(pa_stream* stream, std::size_t, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  const std::size_t frameBytes = static_cast<std::size_t>(backend->format_.channels) * 2;
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
    // A hole (data == nullptr) carries nothing that was captured; it is skipped.
    if (data && backend->started_)
      backend->client_->Process(const_cast<std::int16_t*>(static_cast<const std::int16_t*>(data)),
                                static_cast<int>(bytes / frameBytes));
    pa_stream_drop(stream);
  }
}

void PulseBackend::Writable(pa_stream* stream, std::size_t bytes, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  const std::size_t frameBytes = static_cast<std::size_t>(backend->format_.channels) * 2;
  while (bytes >= frameBytes) {
    // The server's own memory pool lends the block; the client fills it in place.
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) return;
    size -= size % frameBytes;
    if (size == 0) {
      pa_stream_cancel_write(stream);
      return;
    }
    backend->client_->Process(static_cast<std::int16_t*>(data), static_cast<int>(size / frameBytes));
    if (pa_stream_write(stream, data, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= size;
  }
}

// The stream now runs on another device; the component asks for its name on its own thread.
void PulseBackend::StreamMoved(pa_stream*, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  if (backend->started_) backend->client_->Moved();
}

std::string PulseBackend::DeviceName() const {
  if (!loop_ || !stream_) return deviceName_;
  pa_threaded_mainloop_lock(loop_);
  const char* name = pa_stream_get_device_name(stream_);
  const std::string current = name ? name : deviceName_;
  pa_threaded_mainloop_unlock(loop_);
  return current;
}

template <typename Ready>
bool PulseBackend::WaitUntil(Ready ready, std::string& error) {
  timedOut_ = false;
  pa_time_event* deadline = pa_context_rttime_new(
      context_, pa_rtclock_now() + kOpenDeadline,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
        auto* backend = static_cast<PulseBackend*>(self);
        backend->timedOut_ = true;
        pa_threaded_mainloop_signal(backend->loop_, 0);
      },
      this);
  while (!ready() && !failed_ && !timedOut_) pa_threaded_mainloop_wait(loop_);
  if (deadline) pa_threaded_mainloop_get_api(loop_)->time_free(deadline);
  if (ready()) return true;
  if (!failed_) Describe(PA_ERR_TIMEOUT, failure_, sizeof failure_);
  error = failure_;
  return false;
}

bool PulseBackend::Open(const StreamFormat& format, StreamClient& client, std::string& error) {
  Close();
  client_ = &client;
  format_ = format;
  wasReady_ = failed_ = started_ = streamReady_ = false;
  failure_[0] = '\0';
  loop_ = pa_threaded_mainloop_new();
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "KAVOLT");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "kavolt");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "kavolt");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "KAVOLT", properties);
  pa_proplist_free(properties);
  pa_context_set_state_callback(context_, &PulseBackend::ContextChanged, this);
  // Never start a server of our own: the user's session owns it.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    Describe(pa_context_errno(context_), failure_, sizeof failure_);
    error = failure_;
    Close();
    return false;
  }
  pa_threaded_mainloop_lock(loop_);
  pa_threaded_mainloop_start(loop_);
  const bool ready = WaitUntil([this] { return wasReady_; }, error);
  pa_threaded_mainloop_unlock(loop_);
  if (!ready) Close();
  return ready;
}

bool PulseBackend::Start(std::string& error) {
  if (!context_) {
    error = "zvukový proud není otevřen";
    return false;
  }
  pa_threaded_mainloop_lock(loop_);
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(format_.frameRate),
                                    static_cast<std::uint8_t>(format_.channels)};
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, StreamName(format_.direction));
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, StreamRole(format_.direction));
  stream_ = pa_stream_new_with_proplist(context_, StreamName(format_.direction), &sampleFormat, nullptr,
                                        properties);
  pa_proplist_free(properties);
  bool ok = stream_ != nullptr;
  if (ok) {
    pa_stream_set_state_callback(stream_, &PulseBackend::StreamChanged, this);
    pa_stream_set_moved_callback(stream_, &PulseBackend::StreamMoved, this);
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(format_.channels) * 2;
    const std::uint32_t chunk = static_cast<std::uint32_t>(format_.framesPerChunk) * frameBytes;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.prebuf = static_cast<std::uint32_t>(-1);
    attr.fragsize = chunk;
    attr.minreq = chunk;
    attr.tlength = static_cast<std::uint32_t>(format_.frameRate / 1000 * kPlaybackQueueMs) * frameBytes;
    // Only the default device is asked for (nullptr): libpulse puts PULSE_SOURCE or
    // PULSE_SINK in its place when they are set.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    started_ = true;
    if (format_.direction == Direction::Capture) {
      pa_stream_set_read_callback(stream_, &PulseBackend::Readable, this);
      ok = pa_stream_connect_record(stream_, nullptr, &attr, flags) == 0;
    } else {
      pa_stream_set_write_callback(stream_, &PulseBackend::Writable, this);
      ok = pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) == 0;
    }
    if (!ok) Describe(pa_context_errno(context_), failure_, sizeof failure_);
  }
  if (ok)
    ok = WaitUntil([this] { return pa_stream_get_state(stream_) == PA_STREAM_READY; }, error);
  else
    error = failure_[0] ? failure_ : "zvukový proud nelze vytvořit";
  if (!ok) started_ = false;  // the caller closes; no Failed() for a start that failed
  if (ok) {
    // The server has chosen the device by now (the default one, or PULSE_SOURCE/SINK).
    const char* name = pa_stream_get_device_name(stream_);
    deviceName_ = name ? name : "";
  }
  pa_threaded_mainloop_unlock(loop_);
  return ok;
}

void PulseBackend::Close() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  started_ = false;
  if (stream_) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

}  // namespace audioio
