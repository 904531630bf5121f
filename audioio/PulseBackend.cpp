#include "audioio/PulseBackend.h"

#include <pulse/pulseaudio.h>

#include <cstdio>

#include "common/Messages.h"

namespace audioio {

namespace {

// How long opening may take before the server counts as not answering.
constexpr pa_usec_t kOpenDeadline = 3 * PA_USEC_PER_SEC;

// Playback: the server asks for half a component buffer at a time, and keeps the device
// itself this far ahead of what plays; its queue is twice both (the server's rule for a
// stream that adjusts the device's latency), about 0.39 s. A change is heard after about
// the device's part (see Rewrite); a busy machine rides on the rest. A shorter device
// part has the server wake the stream more often (50 ms: about 25 times a second instead
// of 15, for twice the processor time). It is also how finely a null sink's monitor (the
// tests' loopback) hands on what it plays, so captures from it arrive in steps of it.
constexpr int kPlaybackDeviceMs = 100;
// A rewrite leaves this much after where the server reads as it was, for what it takes
// while the rewrite is on its way.
constexpr int kRewriteAheadMs = 10;

const char* StreamName(Direction direction) {
  return direction == Direction::Capture ? "KAVOLT – měření" : "KAVOLT – generátor";
}
// "production" places the measurement among recording tools; "test" marks the generator
// as a test tone, so that no policy ducks or corks it as if it were music.
const char* StreamRole(Direction direction) {
  return direction == Direction::Capture ? "production" : "test";
}

// A Czech reason for a libpulse error code, for the window and the log (common/Messages.h
// has its English form).
void Describe(int code, char* text, std::size_t size) {
  using namespace kavolt::audio;
  switch (code) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
      std::snprintf(text, size, "%s", kServerNotRunning.czech.data());
      break;
    case PA_ERR_TIMEOUT:
      std::snprintf(text, size, "%s", kServerSilent.czech.data());
      break;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
      std::snprintf(text, size, "%s", kServerGone.czech.data());
      break;
    case PA_ERR_NOENTITY:
      std::snprintf(text, size, "%s", kNoDevice.czech.data());
      break;
    default:
      std::snprintf(text, size, "%s (%s)", kServerError.czech.data(), pa_strerror(code));
  }
}

}  // namespace

PulseBackend::~PulseBackend() { Close(); }

void PulseBackend::Fail(int code) {
  if (failed_) return;
  failed_ = true;
  Describe(code, failure_, sizeof failure_);
  client_->Failed(failure_);
}

void PulseBackend::ContextChanged(pa_context* context, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      backend->wasReady_ = true;
      if (!backend->failed_) backend->ConnectStream();
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
      const int code = pa_context_errno(context);
      backend->Fail(backend->wasReady_ && code == PA_ERR_CONNECTIONREFUSED ? PA_ERR_CONNECTIONTERMINATED
                                                                           : code);
      break;
    }
    default:
      break;
  }
}

void PulseBackend::StreamChanged(pa_stream* stream, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  if (backend->failed_) return;  // given up (the deadline passed): nothing more is said
  switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY: {
      // The server has chosen the device by now (the default one, or PULSE_SOURCE/SINK).
      const char* name = pa_stream_get_device_name(stream);
      backend->deviceName_ = name ? name : "";
      if (backend->deadline_) {
        pa_threaded_mainloop_get_api(backend->loop_)->time_free(backend->deadline_);
        backend->deadline_ = nullptr;
      }
      backend->running_ = true;
      backend->client_->Opened();
      backend->AskDeviceRate();
      backend->GrantedFragment();
      break;
    }
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      backend->Fail(pa_context_errno(backend->context_));
      break;
    default:
      break;
  }
}

void PulseBackend::DeadlinePassed(pa_mainloop_api* api, pa_time_event* event, const struct timeval*,
                                  void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  api->time_free(event);
  backend->deadline_ = nullptr;
  if (!backend->running_) backend->Fail(PA_ERR_TIMEOUT);
}

void PulseBackend::Readable(pa_stream* stream, std::size_t, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  const std::size_t frameBytes = static_cast<std::size_t>(backend->format_.channels) * 2;
  while (pa_stream_readable_size(stream) > 0) {
    const void* data = nullptr;
    std::size_t bytes = 0;
    if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
    // A hole (data == nullptr) carries nothing that was captured: it is skipped, and said.
    if (backend->running_ && !backend->failed_) {
      if (data)
        backend->client_->Process(const_cast<std::int16_t*>(static_cast<const std::int16_t*>(data)),
                                  static_cast<int>(bytes / frameBytes));
      else
        backend->client_->Lost();
    }
    pa_stream_drop(stream);
  }
}

void PulseBackend::Writable(pa_stream*, std::size_t bytes, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  if (!backend->running_ || backend->failed_) return;
  backend->client_->Unplayed(backend->QueuedFrames(bytes));
  backend->Write(bytes, 0);
}

// The server asked for what its queue lacked of its target length when it last asked:
// the rest of that length was queued then, and no more is now.
int PulseBackend::QueuedFrames(std::size_t requested) const {
  const pa_buffer_attr* attr = pa_stream_get_buffer_attr(stream_);
  if (!attr || requested == static_cast<std::size_t>(-1) || attr->tlength <= requested) return 0;
  return static_cast<int>((attr->tlength - requested) / (static_cast<std::size_t>(format_.channels) * 2));
}

void PulseBackend::Write(std::size_t bytes, std::int64_t offset) {
  const std::size_t frameBytes = static_cast<std::size_t>(format_.channels) * 2;
  while (bytes >= frameBytes) {
    // The server's own memory pool lends the block; the client fills it in place.
    void* data = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(stream_, &data, &size) < 0 || !data) return;
    size -= size % frameBytes;
    if (size == 0) {
      pa_stream_cancel_write(stream_);
      return;
    }
    client_->Process(static_cast<std::int16_t*>(data), static_cast<int>(size / frameBytes));
    if (pa_stream_write(stream_, data, size, nullptr, offset, PA_SEEK_RELATIVE) < 0) return;
    bytes -= size;
    offset = 0;
  }
}

// What the server has queued and not yet handed to the device is written again, from a
// little after where it reads: the client steps back over it and hands it out anew, and
// the write seeks back over the old samples. Where the server reads is asked first, so
// that the new samples start after what it has taken (no sample skipped or played twice,
// and the device is never asked to take back what it has).
void PulseBackend::Rewrite() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  if (running_ && !failed_ && stream_ && format_.direction == Direction::Playback) {
    if (pa_operation* asked = pa_stream_update_timing_info(stream_, &PulseBackend::TimingKnown, this))
      pa_operation_unref(asked);
  }
  pa_threaded_mainloop_unlock(loop_);
}

void PulseBackend::TimingKnown(pa_stream* stream, int success, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  if (!success || !backend->running_ || backend->failed_) return;
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  if (!timing || timing->read_index_corrupt || timing->write_index_corrupt) return;
  const std::int64_t frameBytes = static_cast<std::int64_t>(backend->format_.channels) * 2;
  const std::int64_t ahead = static_cast<std::int64_t>(backend->format_.frameRate) * kRewriteAheadMs / 1000;
  const std::int64_t queued = (timing->write_index - timing->read_index) / frameBytes - ahead;
  if (queued <= 0) return;
  const int back = backend->client_->Rewind(static_cast<int>(queued));
  const std::int64_t bytes = back * frameBytes;
  if (bytes > 0) backend->Write(static_cast<std::size_t>(bytes), -bytes);
}

// Capture: the fragment asked for since the stream was connected is asked of the running
// stream; the server answers with what it grants.
void PulseBackend::SetFragment(int frames) {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  format_.framesPerFragment = frames;
  if (running_ && !failed_) GrantedFragment();
  pa_threaded_mainloop_unlock(loop_);
}

// Lock held, stream ready: tells the client the fragment in use, or asks for the one
// wanted where it differs (the client hears it once it is granted).
void PulseBackend::GrantedFragment() {
  if (format_.direction != Direction::Capture || !stream_) return;
  const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_);
  if (!granted) return;
  const std::uint32_t frameBytes = static_cast<std::uint32_t>(format_.channels) * 2;
  const std::uint32_t wanted = static_cast<std::uint32_t>(FragmentFrames()) * frameBytes;
  if (wanted == askedFragment_) {
    client_->Fragment(static_cast<int>(granted->fragsize / frameBytes));
    return;
  }
  pa_buffer_attr attr = *granted;
  attr.fragsize = askedFragment_ = wanted;
  if (pa_operation* asked = pa_stream_set_buffer_attr(stream_, &attr, &PulseBackend::FragmentSet, this))
    pa_operation_unref(asked);
}

// Says what was granted, or asks for a newer wish that came while this one was on its way.
void PulseBackend::FragmentSet(pa_stream*, int, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  if (backend->running_ && !backend->failed_) backend->GrantedFragment();
}

int PulseBackend::FragmentFrames() const {
  return format_.framesPerFragment > 0 ? format_.framesPerFragment : format_.framesPerBuffer;
}

// The stream now runs on another device; the component asks for its name on its own thread.
void PulseBackend::StreamMoved(pa_stream*, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  if (!backend->running_ || backend->failed_) return;
  backend->client_->Moved();
  backend->AskDeviceRate();
}

// By the stream's own sink (its index), so that PULSE_SINK, a device the server
// remembered for the stream and a move are all followed.
void PulseBackend::AskDeviceRate() {
  if (format_.direction != Direction::Playback || !stream_) return;
  const std::uint32_t sink = pa_stream_get_device_index(stream_);
  if (sink == PA_INVALID_INDEX) return;
  if (pa_operation* asked = pa_context_get_sink_info_by_index(context_, sink, &PulseBackend::SinkKnown, this))
    pa_operation_unref(asked);
}

void PulseBackend::SinkKnown(pa_context*, const pa_sink_info* info, int last, void* self) {
  auto* backend = static_cast<PulseBackend*>(self);
  if (last || !info || !backend->running_ || backend->failed_) return;
  if (pa_sample_spec_valid(&info->sample_spec))
    backend->client_->DeviceRate(static_cast<int>(info->sample_spec.rate));
}

// The window thread: the stream is connected on the main loop's thread, so even whether
// there is one is read under the lock.
std::string PulseBackend::DeviceName() const {
  if (!loop_) return {};
  pa_threaded_mainloop_lock(loop_);
  const char* name = running_ && stream_ ? pa_stream_get_device_name(stream_) : nullptr;
  std::string current = name ? name : deviceName_;
  pa_threaded_mainloop_unlock(loop_);
  return current;
}

bool PulseBackend::Begin(const StreamFormat& format, StreamClient& client, std::string& error) {
  Close();
  client_ = &client;
  format_ = format;
  wasReady_ = running_ = failed_ = false;
  failure_[0] = '\0';
  deviceName_.clear();
  loop_ = pa_threaded_mainloop_new();
  // Named, so that a look at the program's threads (top -H) tells which stream costs what.
  pa_threaded_mainloop_set_name(
      loop_, format.direction == Direction::Capture ? "kavolt-capture" : "kavolt-playback");
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "KAVOLT");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "kavolt");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "kavolt");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "KAVOLT", properties);
  pa_proplist_free(properties);
  pa_context_set_state_callback(context_, &PulseBackend::ContextChanged, this);
  // Never start a server of our own: the user's session owns it. A socket with no server
  // behind it fails here, at once; the rest runs on the main loop's thread.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    Describe(pa_context_errno(context_), failure_, sizeof failure_);
    error = failure_;
    Close();
    return false;
  }
  deadline_ =
      pa_context_rttime_new(context_, pa_rtclock_now() + kOpenDeadline, &PulseBackend::DeadlinePassed, this);
  if (pa_threaded_mainloop_start(loop_) < 0) {
    error = kavolt::audio::kCannotCreate.czech;
    Close();
    return false;
  }
  return true;
}

void PulseBackend::ConnectStream() {
  const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(format_.frameRate),
                                    static_cast<std::uint8_t>(format_.channels)};
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, StreamName(format_.direction));
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, StreamRole(format_.direction));
  stream_ = pa_stream_new_with_proplist(context_, StreamName(format_.direction), &sampleFormat, nullptr,
                                        properties);
  pa_proplist_free(properties);
  if (!stream_) {
    Fail(pa_context_errno(context_));
    return;
  }
  pa_stream_set_state_callback(stream_, &PulseBackend::StreamChanged, this);
  pa_stream_set_moved_callback(stream_, &PulseBackend::StreamMoved, this);
  const std::uint32_t frameBytes = static_cast<std::uint32_t>(format_.channels) * 2;
  const auto ms = [&](int milliseconds) {
    return static_cast<std::uint32_t>(format_.frameRate / 1000 * milliseconds) * frameBytes;
  };
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.fragsize = askedFragment_ = static_cast<std::uint32_t>(FragmentFrames()) * frameBytes;
  attr.minreq = static_cast<std::uint32_t>(format_.framesPerBuffer / 2) * frameBytes;
  attr.tlength = 2 * (attr.minreq + ms(kPlaybackDeviceMs));
  // Only the default device is asked for (nullptr): libpulse puts PULSE_SOURCE or
  // PULSE_SINK in its place when they are set.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
  int result;
  if (format_.direction == Direction::Capture) {
    pa_stream_set_read_callback(stream_, &PulseBackend::Readable, this);
    result = pa_stream_connect_record(stream_, nullptr, &attr, flags);
  } else {
    pa_stream_set_write_callback(stream_, &PulseBackend::Writable, this);
    result = pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr);
  }
  if (result < 0) Fail(pa_context_errno(context_));
}

void PulseBackend::Close() {
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  running_ = false;
  failed_ = true;  // nothing reaches the client any more
  if (deadline_) {
    pa_threaded_mainloop_get_api(loop_)->time_free(deadline_);
    deadline_ = nullptr;
  }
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
