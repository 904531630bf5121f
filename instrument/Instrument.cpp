#include "instrument/Instrument.h"

#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>
#include <tuple>

#include "common/Messages.h"
#include "generator/Sine.h"
#include "generator/Waveform.h"
#include "instrument/CalibrationStore.h"
#include "instrument/LogDisk.h"
#include "instrument/LogLine.h"
#include "instrument/OutputClaims.h"
#include "measure/Calibration.h"

namespace instrument {

void SetUpCapture(audioio::TAudioIn& in) {
  in.SetBufferSize(44100);
  in.SetNumBuffers(2);
  in.SetFrameRate(44100);
  in.SetStereo(true);
  in.SetQuantization(16);
}

void SetUpOutput(audioio::TAudioOut& out) { out.SetFrameRate(Instrument::kSliderFrameRate); }

Instrument::Instrument(QObject* parent)
    : QObject(parent),
      in_(std::make_unique<audioio::TAudioIn>()),
      out_(std::make_unique<audioio::TAudioOut>()),
      store_(kavolt::MakeZeroed<measure::Store>()),
      arrays_(kavolt::MakeZeroed<std::array<Arrays, kRowCount>>()),
      claims_(std::make_unique<OutputClaims>()) {
  SetUpCapture(*in_);
  SetUpOutput(*out_);
  in_->OnBufferFilled = std::bind_front(&Instrument::BufferFilled, this);
  in_->OnLive = [this](std::span<const std::int16_t> samples, bool gap) { emit LiveCaptured(samples, gap); };
  out_->OnFillBuffer = std::bind_front(&Instrument::FillOutput, this);
  connect(in_.get(), &audioio::TAudioIO::DeviceChanged, this, &Instrument::DeviceMaybeChanged);
  connect(out_.get(), &audioio::TAudioIO::DeviceChanged, this, &Instrument::DeviceMaybeChanged);
  connect(&Notices(), &CalibrationNotices::Said, this, &Instrument::CalibrationNotice);
  connect(claims_.get(), &OutputClaims::OthersChanged, this, &Instrument::TellOthers);
  // A stream opens in the background; the factors are those of the device it runs on,
  // read before its first buffer (also where the device has no name to change to).
  connect(in_.get(), &audioio::TAudioIO::StreamStarted, this, &Instrument::DeviceMaybeChanged);
  connect(out_.get(), &audioio::TAudioIO::StreamStarted, this, &Instrument::DeviceMaybeChanged);
  // An input that stops delivering is told even when no buffer comes to say so. Each
  // buffer starts the timer again, so it wakes the program only while none comes; a
  // stream that fails is looked at at once.
  watch_ = new QTimer(this);
  connect(watch_, &QTimer::timeout, this, &Instrument::WatchInput);
  connect(in_.get(), &audioio::TAudioIO::StreamFailed, this, &Instrument::WatchInput);
  connect(out_.get(), &audioio::TAudioIO::StreamFailed, this, &Instrument::WatchInput);
  watch_->start(kWatchMs);
}

Instrument::~Instrument() {
  in_->Stop();
  out_->Stop();
  // A calibration handed to the store just before the end still reaches the disk (or is
  // said not to have); the streams are closed meanwhile.
  WaitForCalibrationSaves(kLongestSaveMs);
}

namespace {
// A stream being opened for the first time counts as running (the input's wait for its
// first data says when it takes too long); one opened again after a failure does not, so
// that the failure stays said while it is retried.
bool Started(const audioio::TAudioIO& stream) {
  return stream.Running() || (stream.Opening() && stream.ErrorText().empty());
}
}  // namespace

SoundFacts Instrument::Facts() const {
  SoundFacts facts{Started(*in_),          in_->ErrorText(), static_cast<long long>(in_->FilledBuffers()),
                   in_->LastBufferAgeMs(), Started(*out_),   out_->ErrorText()};
  facts.otherInstances.assign(claims_->Others().begin(), claims_->Others().end());
  return facts;
}

// Said on standard error whenever the instances sharing the output change; the window's
// caption follows with the next look at the sound's state.
void Instrument::TellOthers() {
  const std::vector<long long> others(claims_->Others().begin(), claims_->Others().end());
  if (!others.empty()) {
    std::fprintf(stderr, "kavolt: %s\n",
                 SharedOutput(others, kavolt::CzechLocale()).toLocal8Bit().constData());
    std::fflush(stderr);
  }
  emit Watched();
}

Reading Instrument::Current() const {
  Reading r = last_;
  r.live = InputLive();
  for (const RowSpec& row : Rows()) {
    if (row.channel) {
      const Channel& c = channels_[static_cast<std::size_t>(row.row)];
      r.rows[row.row] =
          r.live ? InputReading(row.row, c.rawMv, factors_[row.row], c.overRange) : NoInputReading();
    } else {
      r.rows[row.row] = SourceReading(Amplitude(), factors_[row.row]);
    }
  }
  r.generating = generating_;
  r.frequencyHz = Frequency();
  r.calibrated = AnyFactor(factors_);
  r.captureDevice = captureDevice_.toStdString();
  r.playbackDevice = playbackDevice_.toStdString();
  if (!r.live) r.waveform.reset();
  return r;
}

// Window thread, for each capture buffer. The factors in use are those of the device that
// delivered it: the component reports a move (DeviceChanged) before the first buffer
// that the new device filled.
bool Instrument::BufferFilled(void* buffer, int& size) {
  measure::CopyCapture(*store_, buffer, size);
  MeasureInputs();
  if (waveformMeasured_) last_.waveform = WaveformReading(*store_, in_->BufferSize(), factors_);
  last_.buffer = store_->generation;
  last_.time = Now();
  const Reading reading = Current();
  wasLive_ = reading.live;
  if (logOpen_) WriteLog(CsvLine(reading.time, reading, LogColumns()));
  emit Measured(reading);
  watch_->start(kWatchAfterBufferMs);
  emit Watched();
  return true;
}

void Instrument::WantLive(bool want) {
  if (!want && liveUsers_ == 0) return;
  liveUsers_ += want ? 1 : -1;
  if (liveUsers_ == 1 && want) in_->OpenTap();
  if (liveUsers_ == 0) in_->CloseTap();
}

// The input rows' passes over the store, two at a time: MeasureChannels runs a pair's
// filter chains in one loop, each with exactly the results MeasureChannel gives it alone.
void Instrument::MeasureInputs() {
  const int bufferSize = in_->BufferSize();
  std::array<const RowSpec*, kRowCount> inputs{};
  std::size_t count = 0;
  for (const RowSpec& row : Rows())
    if (row.channel) inputs[count++] = &row;
  auto channel = [this](const RowSpec& row) -> Channel& {
    return channels_[static_cast<std::size_t>(row.row)];
  };
  auto arrays = [this](const RowSpec& row) -> Arrays& {
    return (*arrays_)[static_cast<std::size_t>(row.row)];
  };
  auto pass = [&](const RowSpec& row) {
    return measure::ChannelPass{*row.channel, row.gain, arrays(row).samples, channel(row).memo};
  };
  for (std::size_t i = 0; i < count; i += 2) {
    const RowSpec& a = *inputs[i];
    if (i + 1 < count) {
      const RowSpec& b = *inputs[i + 1];
      std::tie(channel(a).rawMv, channel(b).rawMv) =
          measure::MeasureChannels(*store_, bufferSize, pass(a), pass(b));
    } else {
      Channel& c = channel(a);
      c.rawMv = measure::MeasureChannel(*a.channel, *store_, bufferSize, a.gain, arrays(a).samples, c.memo);
    }
  }
  for (const RowSpec* row : std::span(inputs).first(count))
    channel(*row).overRange = measure::OverRange(*row->channel, *store_, bufferSize);
}

void Instrument::WatchInput() {
  if (watch_->interval() != kWatchMs) watch_->start(kWatchMs);
  if (wasLive_ && !InputLive()) {
    wasLive_ = false;
    emit Measured(Current());
  }
  emit Watched();
}

bool Instrument::FillOutput(void* buffer, int& size) {
  if (held_) {
    const int n = size / 2;
    auto* samples = static_cast<std::int16_t*>(buffer);
    const std::int64_t first = out_->FilledCount() * n;
    // A started output counts from 0 again: the newest signal plays from there.
    if (first == 0 && out_->PlayingFrame() == 0 && heldParts_.size() > 1) {
      heldParts_.erase(heldParts_.begin(), heldParts_.end() - 1);
      heldParts_.front().first = 0;
    }
    for (std::size_t p = 0; p < heldParts_.size(); ++p) {
      const std::int64_t from = std::max(first, heldParts_[p].first);
      const std::int64_t to =
          p + 1 < heldParts_.size() ? std::min(first + n, heldParts_[p + 1].first) : first + n;
      if (from >= to) continue;
      heldParts_[p].signal->Fill(samples + (from - first), static_cast<int>(to - from),
                                 from - heldParts_[p].first, out_->FrameRate());
    }
  } else {
    generator::FillBuffer(buffer, size, out_->FilledCount(), out_->FrameRate(), Frequency(), Amplitude());
  }
  return true;
}

void Instrument::SetGenerator(int amplitude, int frequency) {
  const Playing before = Plays();
  amplitude_ = amplitude;
  frequency_ = frequency;
  HearChange(before);
}

void Instrument::HoldGenerator(int amplitude, int frequency) {
  amplitude = std::max(amplitude, 0);
  frequency = std::clamp(frequency, generator::kMinFrequency, kMaxHeldFrequency);
  const auto* sine =
      held_ ? dynamic_cast<const generator::HeldSine*>(heldParts_.back().signal.get()) : nullptr;
  if (held_ && sine && sine->Amplitude() == amplitude && sine->Frequency() == frequency) return;
  HoldGenerator(amplitude, frequency, std::make_unique<generator::HeldSine>(amplitude, frequency));
}

void Instrument::HoldGenerator(int amplitude, int frequency,
                               std::unique_ptr<const generator::HeldSignal> signal) {
  if (!signal) return;
  const bool wasHeld = held_;
  held_ = true;
  heldAmplitude_ = std::max(amplitude, 0);
  heldFrequency_ = std::clamp(frequency, generator::kMinWaveformFrequency, generator::kMaxWaveformFrequency);
  if (!wasHeld) {
    heldParts_.clear();
    heldParts_.push_back({0, std::move(signal)});
    SwitchOutputRate();
    return;
  }
  // Another signal is another sound, whatever its amplitude and frequency.
  ContinueWith(std::move(signal));
  out_->Refill();
}

// A signal that goes on in phase starts kInPhaseLeadMs after what plays now, in the
// phase the signal before it has reached there; the parts that no refill can reach any
// more (before the oldest buffer still queued) and those not yet begun are let go. One
// that cannot go on in phase plays from frame 0, as if held from the start.
void Instrument::ContinueWith(std::unique_ptr<const generator::HeldSignal> signal) {
  const int rate = out_->FrameRate();
  const std::int64_t at = out_->PlayingFrame() + static_cast<std::int64_t>(rate) * kInPhaseLeadMs / 1000;
  std::erase_if(heldParts_, [&](const HeldPart& part) { return part.first >= at && part.first > 0; });
  const HeldPart& now = heldParts_.back();
  auto inPhase = signal->StartingAt(now.signal->PhaseAt(at - now.first, rate));
  if (!inPhase) {
    heldParts_.clear();
    heldParts_.push_back({0, std::move(signal)});
    return;
  }
  heldParts_.push_back({at, std::move(inPhase)});
  const std::int64_t buffer = out_->BufferSize() / 2;
  const std::int64_t oldest = (out_->FilledCount() - out_->NumBuffers()) * buffer;
  while (heldParts_.size() > 1 && heldParts_[1].first <= oldest) heldParts_.erase(heldParts_.begin());
}

void Instrument::ReleaseGenerator() {
  if (!held_) return;
  held_ = false;
  SwitchOutputRate();
  heldParts_.clear();
}

void Instrument::SwitchOutputRate() {
  out_->SetFollowDeviceRate(held_);
  out_->SetBufferSize(held_ ? kHeldBufferBytes : audioio::TAudioIO::kDefaultBufferBytes);
  out_->Restart();
}

// What the output has queued is computed again at the same sample indices, so the
// change is heard within audioio::kPlaybackQueueMs (the server takes the queue again), not only
// after the component's buffers filled before it have played.
void Instrument::HearChange(const Playing& before) {
  if (Plays() != before) out_->Refill();
}

void Instrument::DeviceMaybeChanged() {
  if (QString::fromStdString(in_->DeviceName()) != captureDevice_ ||
      QString::fromStdString(out_->DeviceName()) != playbackDevice_ || !calibrationRead_)
    ReloadCalibration();
}

void Instrument::ReloadCalibration() {
  captureDevice_ = QString::fromStdString(in_->DeviceName());
  playbackDevice_ = QString::fromStdString(out_->DeviceName());
  // The server's address tells two private servers' sinks of one name apart.
  claims_->Claim(qEnvironmentVariable("PULSE_SERVER"), playbackDevice_);
  QStringList problems;
  factors_ = LoadCalibration(captureDevice_, playbackDevice_, &problems);
  calibrationRead_ = true;
  if (!problems.isEmpty()) emit CalibrationFileDamaged(problems);
  emit CalibrationChanged();
}

void Instrument::StoreFactor(Row row, const QString& device, double factor) {
  instrument::StoreFactor(row, device, factor);
  ReloadCalibration();
}

void Instrument::ForgetCalibration() {
  instrument::ForgetCalibration(captureDevice_, playbackDevice_);
  ReloadCalibration();
}

bool Instrument::OpenLog(const std::string& path, std::unique_ptr<measure::LogStorage> storage) {
  log_ = std::make_unique<measure::LogFile>(storage ? std::move(storage) : std::make_unique<LogDisk>());
  logOpen_ = log_->Open(path, CsvHeader(LogColumns()));
  if (!logOpen_) TellLogFailed();
  return logOpen_;
}

void Instrument::CloseLog() {
  log_.reset();
  logOpen_ = false;
}

// A spell of failures is said when it begins and when it ends, each once.
void Instrument::WriteLog(const std::string& line) {
  log_->Write(line);
  switch (log_->LastChange()) {
    case measure::LogFile::Change::None:
      break;
    case measure::LogFile::Change::Failing:
      TellLogFailed();
      break;
    case measure::LogFile::Change::Resumed:
      std::fprintf(stderr, "kavolt: %s\n",
                   kavolt::Say(kavolt::kLogWrittenAgain, std::to_string(log_->Lost())).c_str());
      std::fflush(stderr);
      emit LogResumed(log_->Lost());
      break;
  }
}

void Instrument::TellLogFailed() {
  std::fprintf(stderr, "kavolt: %s\n", kavolt::Say(kavolt::kLogUnwritable, log_->Error()).c_str());
  std::fflush(stderr);
  emit LogFailed(QString::fromStdString(log_->Error()));
}

}  // namespace instrument
