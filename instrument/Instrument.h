// The instrument without a window: two AC voltmeters on the line input and a sine
// generator on the line output. The window, the measurement log, `kavolt --measure`, the
// calibration dialog and screen readers are views of it; none of them measures.
//
// In:
//   - capture buffers from its TAudioIn (44100 bytes: 0.25 s of 16-bit stereo at
//     44100 frames/s, 2 in rotation), copied into the capture store;
//   - the generator's setting: SetGenerator (the amplitude slider and the frequency), or
//     a tool's temporary one (HoldGenerator ... ReleaseGenerator gives the setting back);
//     a change of what plays while the output runs is heard within
//     audioio::kPlaybackQueueMs (the output refills what it has queued). The sliders'
//     sine plays at 22050 frames/s (generator/Sine.h); a held signal plays at the output
//     device's own rate (GeneratorFrameRate), so that the sound server does not resample
//     it: at 22050 Hz a 10 kHz drive would arrive 8 dB (PulseAudio) to 21 dB (PipeWire)
//     low. Holding and releasing open the output again at the other rate (a gap of the
//     stream's opening, some tens of ms); changes within a hold only refill it;
//   - the calibration factors stored for the devices in use (CalibrationStore), read at
//     ReloadCalibration and again whenever the server moves a stream, the default device
//     changes or a reopen after a fault finds another device: from the next full capture
//     buffer on, readings use the new device's factors.
// Out:
//   - for every capture buffer one Reading of all rows (Measured), the same that the log
//     writes as its line; Current() gives the newest one as it stands at the moment of
//     asking (no data once the input stopped delivering, the generator's present setting);
//   - sine samples for its TAudioOut;
//   - the measurement log's lines (OpenLog), one per capture buffer;
//   - while a user wants it (WantLive), the capture as it comes in blocks of about
//     audioio::TAudioIn::kLiveFragmentMs (LiveCaptured), beside the capture buffers, whose
//     readings and log lines stay exactly as they are without it.
// Thread: everything runs on the thread that created it (the window thread, or the main
// thread of a run without a window); the components' audio threads never reach it.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audioio/TAudioIn.h"
#include "audioio/TAudioOut.h"
#include "common/ZeroedMemory.h"
#include "generator/HeldSignal.h"
#include "instrument/LogLine.h"
#include "instrument/Reading.h"
#include "instrument/Rows.h"
#include "instrument/SoundStatus.h"
#include "measure/Channel.h"
#include "measure/LogFile.h"
#include "measure/SampleStore.h"

class QTimer;

namespace instrument {

class OutputClaims;

class Instrument : public QObject {
  Q_OBJECT
 public:
  // The highest frequency a tool may hold the generator at (the slider stops at 999 Hz).
  static constexpr int kMaxHeldFrequency = 10000;
  // The time between two looks at the sound's state (Watched) while no capture buffer
  // comes; after a buffer, the next look is its own unless none comes within
  // kWatchAfterBufferMs (two buffers' time: buffers may come 100 ms late or early).
  static constexpr int kWatchMs = 250;
  static constexpr int kWatchAfterBufferMs = 500;

  explicit Instrument(QObject* parent = nullptr);
  ~Instrument() override;

  audioio::TAudioIn& In() const { return *in_; }
  audioio::TAudioOut& Out() const { return *out_; }
  const measure::Store& Store() const { return *store_; }

  // The generator: the user's setting, and a tool's temporary one on top of it: a sine
  // (generator::HeldSine, frequency limited to generator::kMinFrequency ..
  // kMaxHeldFrequency), or a signal of the tool's own (a waveform, generator/Waveform.h:
  // generator::kMinWaveformFrequency .. kMaxWaveformFrequency), whose amplitude (that of
  // the sine of its RMS, so that the source row shows the RMS that plays) and frequency
  // are what the readings say plays. A new signal while held goes on in the phase the
  // last one reached, kInPhaseLeadMs after what the device plays (HeldSignal::StartingAt;
  // no click), where it can. A slider's change while held waits for
  // the release, which gives the sliders' 22050 Hz stream and its samples back.
  void SetGenerator(int amplitude, int frequency);
  void HoldGenerator(int amplitude, int frequency);
  void HoldGenerator(int amplitude, int frequency, std::unique_ptr<const generator::HeldSignal> signal);
  void ReleaseGenerator();
  bool Held() const { return held_; }
  int Amplitude() const { return held_ ? heldAmplitude_ : amplitude_; }  // what plays
  int Frequency() const { return held_ ? heldFrequency_ : frequency_; }
  // The rate, frames per second, at which what plays is computed: 22050 for the sliders'
  // sine; while held, the output device's own (the sink's rate as the sound server gives
  // it; audioio::TAudioIO::kAssumedDeviceRate until the device has said it, and the
  // output opens again at once where the device's rate turns out to differ).
  int GeneratorFrameRate() const { return out_->FrameRate(); }
  // The sliders' stream, and the buffer size of a held one (the same time a buffer,
  // about 0.19 s, at 44100 or 48000 frames/s).
  static constexpr int kSliderFrameRate = 22050;
  static constexpr int kHeldBufferBytes = 16384;
  // How far after what the device plays now a change in phase starts: what the device
  // takes while the change is on its way (a sound server rewrites its queue from 10 ms
  // after where it reads), so that no frame is heard twice in two phases.
  static constexpr int kInPhaseLeadMs = 30;
  // The capture store as the newest buffer left it, and that buffer's size in bytes
  // (read in a Measured handler: the next buffer overwrites it).
  const measure::Store& Captured() const { return *store_; }
  int CapturedBytes() const { return in_->BufferSize(); }
  // Whether readings carry the source row and the frequency (the window: always; a run
  // without a window: only while it plays a sine).
  void SetGenerating(bool generating) { generating_ = generating; }
  // Whether readings carry the input's waveform measurements (Reading::waveform) and the
  // log's lines their frequency columns (LogLine.h); off unless asked for. Set it before
  // OpenLog, whose header names the columns.
  void SetWaveformMeasured(bool measured) { waveformMeasured_ = measured; }
  bool WaveformMeasured() const { return waveformMeasured_; }
  Columns LogColumns() const { return waveformMeasured_ ? Columns::WithFrequency : Columns::Meters; }

  // The input delivers: running, and a buffer came within kStaleInputMs.
  bool InputLive() const { return instrument::InputLive(Facts()); }
  SoundFacts Facts() const;
  Reading Current() const;

  // The calibration in use and the devices it was read for.
  const Factors& FactorsInUse() const { return factors_; }
  const QString& CaptureDevice() const { return captureDevice_; }
  const QString& PlaybackDevice() const { return playbackDevice_; }
  // Reads the factors stored for the devices the components use now.
  void ReloadCalibration();
  // Stores a factor under the device given (the one that delivered what it was taken
  // from), and uses it at once when that device is in use. The file is written in the
  // background (CalibrationStore.h); the destructor waits for it.
  void StoreFactor(Row row, const QString& device, double factor);
  // Forgets the factors of the devices in use.
  void ForgetCalibration();

  // The capture as it comes (LiveCaptured) while more users want it than have given it
  // up: each WantLive(true) is matched by a WantLive(false). The input's tap is open
  // only then; with none wanting it the input works as if there were no tap.
  void WantLive(bool want);
  bool LiveWanted() const { return liveUsers_ > 0; }

  // The measurement log: one CSV line per capture buffer appended to `path`, whole lines
  // only, synced to the disk (measure/LogFile.h says what survives what; LogDisk.h). A
  // file that cannot be opened or written is said on standard error and by LogFailed,
  // once per spell of failures; when writing works again, the count of lines missing is
  // said there and by LogResumed. Measuring goes on either way. `storage` is for tests
  // (a disk that fills); by default the file is a LogDisk.
  bool OpenLog(const std::string& path, std::unique_ptr<measure::LogStorage> storage = nullptr);
  // Syncs and closes the log; no more lines are written.
  void CloseLog();

 signals:
  // One capture buffer measured (live), or the input stopped delivering (not live).
  void Measured(const instrument::Reading& reading);
  // The factors in use, or the devices they belong to, changed.
  void CalibrationChanged();
  // The settings file is damaged; each problem is said once per run.
  void CalibrationFileDamaged(const QStringList& problems);
  // What became of a save of the calibration, once per text and run (Czech): where a
  // damaged file was kept, or why a factor is not saved (CalibrationStore.h).
  void CalibrationNotice(const QString& text);
  void LogFailed(const QString& error);
  // The log is written again after a spell of failures; `missing` lines are not in it.
  void LogResumed(long long missing);
  // While live is wanted: stereo frames of the capture (interleaved, the card's 16-bit
  // samples at In().FrameRate()) in order as they came, valid during the signal only;
  // `gap` where samples were lost just before them (audioio::TAudioIn::OnLive).
  void LiveCaptured(std::span<const std::int16_t> samples, bool gap);
  // The sound's state has been looked at: with each capture buffer, when a stream fails,
  // and every kWatchMs while no buffer comes (the first time kWatchAfterBufferMs after
  // the last one). Whatever follows it over time (an input that stops delivering, a
  // device that fails) needs no timer of its own that would wake the program between
  // buffers.
  void Watched();

 private:
  bool BufferFilled(void* buffer, int& size);
  bool FillOutput(void* buffer, int& size);
  void MeasureInputs();
  void WatchInput();
  void WriteLog(const std::string& line);
  void TellLogFailed();
  void DeviceMaybeChanged();
  void TellOthers();
  // The setting that plays, and the output told of a change of it.
  struct Playing {
    int amplitude, frequency;
    bool operator==(const Playing&) const = default;
  };
  Playing Plays() const { return {Amplitude(), Frequency()}; }
  void HearChange(const Playing& before);
  // The output at the rate of what plays now: the sliders' or the device's.
  void SwitchOutputRate();
  void ContinueWith(std::unique_ptr<const generator::HeldSignal> signal);

  std::unique_ptr<audioio::TAudioIn> in_;
  std::unique_ptr<audioio::TAudioOut> out_;
  // The store and the rows' arrays start as zero pages (common/ZeroedMemory.h): a pass
  // writes only the lower half of each (N + 1 of 44101 positions), the source row none.
  kavolt::ZeroedPtr<measure::Store> store_;
  // Each input row's channel array (Channel.h).
  struct Arrays {
    measure::ChannelSamples samples;
  };
  kavolt::ZeroedPtr<std::array<Arrays, kRowCount>> arrays_;
  // Each input row's pass memo (Channel.h) and newest values.
  struct Channel {
    measure::PassMemo memo;
    double rawMv = 0;
    bool overRange = false;
  };
  std::array<Channel, kRowCount> channels_{};
  Reading last_;  // the newest buffer's reading
  bool wasLive_ = false;
  QTimer* watch_ = nullptr;  // runs out only while no capture buffer comes
  Factors factors_;
  QString captureDevice_, playbackDevice_;
  bool calibrationRead_ = false;
  int amplitude_ = 0, frequency_ = 50;
  bool held_ = false;
  int heldAmplitude_ = 0, heldFrequency_ = 50;
  // What a hold plays, each signal from its first frame on (counted from the output's
  // start) until the next one's: a signal that goes on in phase (HeldSignal::StartingAt)
  // starts a little after what the device plays now, so that what has been heard stays
  // as it was when the output's queue is filled again; the older ones are kept while a
  // refill can still reach back to them. Nothing else plays from frame 0.
  struct HeldPart {
    std::int64_t first;
    std::unique_ptr<const generator::HeldSignal> signal;
  };
  std::vector<HeldPart> heldParts_;
  bool generating_ = true;
  bool waveformMeasured_ = false;
  std::unique_ptr<measure::LogFile> log_;
  bool logOpen_ = false;
  std::unique_ptr<OutputClaims> claims_;  // other instances on the same output
  int liveUsers_ = 0;
};

// The fixed settings of the two components.
void SetUpCapture(audioio::TAudioIn& in);
void SetUpOutput(audioio::TAudioOut& out);

}  // namespace instrument
