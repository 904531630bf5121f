// The audio components against a real PulseAudio server: the generator looped back
// through a null sink (and its sine going on unbroken across changes of its setting), a
// stereo file played in with pacat, a live tap beside the buffers, and a server that dies.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <span>
#include <vector>

#include "audioio/TAudioIn.h"
#include "audioio/TAudioOut.h"
#include "generator/Sine.h"
#include "tests/SoundServer.h"

using namespace audioio;

namespace {

constexpr int kCaptureBytes = 44100;  // 0.25 s of 16-bit stereo at 44100 Hz

struct Channel {
  int peak = 0;
  double hertz = 0;
};

// Peak and frequency of one channel of a buffer. The frequency comes from the median
// distance between rising zero crossings, so that a short gap in the sound (the server
// under load) does not skew it.
Channel Analyse(const std::vector<std::int16_t>& buffer, int first) {
  Channel c;
  std::vector<std::size_t> crossings;
  for (std::size_t i = static_cast<std::size_t>(first); i < buffer.size(); i += 2) {
    c.peak = std::max(c.peak, std::abs(int(buffer[i])));
    if (i >= 2 && buffer[i - 2] < 0 && buffer[i] >= 0) crossings.push_back(i / 2);
  }
  std::vector<std::size_t> periods;
  for (std::size_t k = 1; k < crossings.size(); ++k) periods.push_back(crossings[k] - crossings[k - 1]);
  if (periods.empty()) return c;
  std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
  c.hertz = 44100.0 / periods[periods.size() / 2];
  return c;
}

// Capture from the server's default input, keeping the buffers that carry a signal.
struct Recorder {
  TAudioIn in;
  std::vector<std::vector<std::int16_t>> loud;
  std::vector<qint64> arrivals;
  QElapsedTimer clock;
  Recorder() {
    in.SetBufferSize(kCaptureBytes);
    in.SetNumBuffers(2);
    in.SetFrameRate(44100);
    in.SetStereo(true);
    clock.start();
    in.OnBufferFilled = [this](void* buffer, int& size) {
      arrivals.push_back(clock.elapsed());
      const auto* s = static_cast<const std::int16_t*>(buffer);
      std::vector<std::int16_t> copy(s, s + size / 2);
      if (Analyse(copy, 0).peak > 500 && Analyse(copy, 1).peak > 500) loud.push_back(std::move(copy));
      return true;
    };
  }
};

void ReportArrivals(const std::vector<qint64>& arrivals) {
  std::vector<qint64> gaps;
  for (std::size_t i = 1; i < arrivals.size(); ++i) gaps.push_back(arrivals[i] - arrivals[i - 1]);
  if (gaps.empty()) return;
  std::sort(gaps.begin(), gaps.end());
  qInfo("capture buffers: first after %lld ms; %zu intervals: min %lld, median %lld, max %lld ms",
        arrivals.front(), gaps.size(), gaps.front(), gaps[gaps.size() / 2], gaps.back());
}

// The phase in degrees, at sample 0, of the `hertz` sine that fits samples [first, last)
// best (least squares).
double PhaseAt0(const std::vector<std::int16_t>& x, std::size_t first, std::size_t last, double hertz) {
  const double w = 2 * M_PI * hertz / 44100;
  double s = 0, c = 0, ss = 0, cc = 0, sc = 0;
  for (std::size_t i = first; i < last; ++i) {
    const double si = std::sin(w * static_cast<double>(i)), co = std::cos(w * static_cast<double>(i));
    s += x[i] * si;
    c += x[i] * co;
    ss += si * si;
    cc += co * co;
    sc += si * co;
  }
  const double det = ss * cc - sc * sc;
  return std::atan2((c * ss - s * sc) / det, (s * cc - c * sc) / det) * 180 / M_PI;
}

template <typename T>
T Median(std::vector<T> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Where `part` first starts in `whole` (whole frames only); -1 if nowhere.
long Find(const std::vector<std::int16_t>& whole, std::span<const std::int16_t> part) {
  for (std::size_t at = 0; at + part.size() <= whole.size(); at += 2)
    if (std::equal(part.begin(), part.end(), whole.begin() + static_cast<long>(at)))
      return static_cast<long>(at);
  return -1;
}

}  // namespace

class AudioServerTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  void generatedSineComesBack() {
    TAudioOut out;
    out.SetFrameRate(22050);
    out.OnFillBuffer = [&out](void* buffer, int& size) {
      generator::FillBuffer(buffer, size, out.FilledCount(), 22050, 441, 10000);
      return true;
    };
    Recorder rec;
    QVERIFY2(out.Start(), out.ErrorText().c_str());
    QVERIFY2(rec.in.Start(), rec.in.ErrorText().c_str());
    QVERIFY(testsound::WaitFor([&] { return rec.loud.size() >= 3; }, 10000));
    for (int first : {0, 1}) {  // mono output comes back on both channels
      const Channel c = Analyse(rec.loud.back(), first);
      QVERIFY2(std::abs(c.peak - 10000) <= 150, qPrintable(QString::number(c.peak)));
      QVERIFY2(std::abs(c.hertz - 441) <= 441 * 0.03, qPrintable(QString::number(c.hertz)));
    }
    QVERIFY(testsound::WaitFor([&] { return rec.arrivals.size() >= 16; }, 10000));
    ReportArrivals(rec.arrivals);
    qInfo("output: %llu underruns, %lld buffers filled; capture: %llu samples dropped",
          static_cast<unsigned long long>(out.Underruns()), static_cast<long long>(out.FilledCount()),
          static_cast<unsigned long long>(rec.in.DroppedSamples()));
    QVERIFY(out.Running() && rec.in.Running());
  }

  // Changes of the generator's amplitude while it plays: the output writes what it had
  // queued again, and the sine goes on at the same sample indices, nothing skipped or
  // played twice. So every steady stretch of the captured 50 Hz sine has the same phase
  // (a sample more or less at 22050 Hz would turn it by 0.82 degrees).
  void changesContinueTheSine() {
    int amplitude = 3000;
    TAudioOut out;
    out.SetFrameRate(22050);
    out.OnFillBuffer = [&](void* buffer, int& size) {
      generator::FillBuffer(buffer, size, out.FilledCount(), 22050, 50, amplitude);
      return true;
    };
    TAudioIn in;
    in.SetBufferSize(kCaptureBytes);
    in.SetNumBuffers(8);
    in.SetFrameRate(44100);
    in.SetStereo(true);
    std::vector<std::int16_t> left;  // everything captured, in order
    in.OnBufferFilled = [&](void* buffer, int& size) {
      const auto* s = static_cast<const std::int16_t*>(buffer);
      for (int i = 0; i < size / 2; i += 2) left.push_back(s[i]);
      return true;
    };
    QVERIFY2(out.Start(), out.ErrorText().c_str());
    QVERIFY2(in.Start(), in.ErrorText().c_str());
    const auto captured = [&](double seconds) {
      const std::size_t wanted = left.size() + static_cast<std::size_t>(seconds * 44100);
      return testsound::WaitFor([&] { return left.size() >= wanted; }, 10000);
    };
    QVERIFY(captured(1.5));
    for (int next : {20000, 5000, 30000, 3000}) {
      amplitude = next;
      out.Refill();
      QVERIFY(captured(0.6));
    }
    QVERIFY(captured(0.5));
    QCOMPARE(in.DroppedSamples(), 0u);
    // The level of each period (RMS); a stretch of 8 periods counts where the level holds
    // within 1 % over it and over the stretches that overlap it by half, so that no part
    // of it comes from before or after a change.
    constexpr std::size_t kPeriod = 44100 / 50, kStretch = 8 * kPeriod;
    std::vector<double> level;
    for (std::size_t p = 0; p + kPeriod <= left.size(); p += kPeriod) {
      double sum = 0;
      for (std::size_t i = p; i < p + kPeriod; ++i) sum += double(left[i]) * left[i];
      level.push_back(std::sqrt(sum / kPeriod));
    }
    const auto steady = [&](std::size_t first, std::size_t count) {
      if (first + count > level.size()) return false;
      const auto [low, high] = std::minmax_element(level.begin() + first, level.begin() + first + count);
      return *low > 700 && *high - *low < *high / 100;
    };
    std::vector<double> phases;
    std::vector<int> peaks;  // the steady levels heard, in order
    for (std::size_t first = 4; first + 12 <= level.size(); first += 4) {
      if (!steady(first - 4, 16)) continue;
      phases.push_back(PhaseAt0(left, first * kPeriod, first * kPeriod + kStretch, 50));
      const int peak = int(level[first] * std::sqrt(2.0));
      if (peaks.empty() || std::abs(peaks.back() - peak) > peak / 10) peaks.push_back(peak);
    }
    QVERIFY2(peaks.size() >= 5, qPrintable(QString("%1 steady levels heard").arg(peaks.size())));
    const auto [lowest, highest] = std::minmax_element(phases.begin(), phases.end());
    QVERIFY2(*highest - *lowest < 0.4, qPrintable(QString("phases %1 .. %2 degrees over %3 stretches")
                                                      .arg(*lowest)
                                                      .arg(*highest)
                                                      .arg(phases.size())));
  }

  void stereoFileKeepsItsChannels() {
    QTemporaryDir dir;
    const QString file = dir.filePath("stereo.raw");
    // Left channel 300 Hz, right channel 1200 Hz.
    QCOMPARE(
        testsound::Run("sox", {"-n",  "-r",  "44100", "-c",    "2", "-b",   "16",  "-e",   "signed-integer",
                               "-t",  "raw", file,    "synth", "8", "sine", "300", "sine", "1200",
                               "vol", "0.5"}),
        0);
    QVERIFY(testsound::SetDefaultSource("kavolt_inject_in"));
    Recorder rec;
    QVERIFY2(rec.in.Start(), rec.in.ErrorText().c_str());
    QProcess pacat;
    pacat.start("pacat", {"--playback", "--device=kavolt_inject", "--raw", "--format=s16le", "--rate=44100",
                          "--channels=2", file});
    const bool arrived = testsound::WaitFor([&] { return rec.loud.size() >= 2; }, 12000);
    pacat.kill();
    pacat.waitForFinished();
    QVERIFY(testsound::SetDefaultSource("kavolt_loop_in"));
    QVERIFY(arrived);
    const Channel first = Analyse(rec.loud[1], 0), second = Analyse(rec.loud[1], 1);
    QVERIFY2(std::abs(first.hertz - 300) <= 300 * 0.03, qPrintable(QString::number(first.hertz)));
    QVERIFY2(std::abs(second.hertz - 1200) <= 1200 * 0.03, qPrintable(QString::number(second.hertz)));
    // Peaks within 200, not bit for bit: this also runs on PipeWire, whose 48 kHz graph
    // resamples our 44100 Hz streams (samples come back within +-1 there).
    QVERIFY(std::abs(first.peak - 16384) <= 200 && std::abs(second.peak - 16384) <= 200);
  }

  // While the tap is open the server hands the capture over in short fragments, and the
  // tap passes them on as they come: the same samples the buffers get, which go on
  // unchanged. Closed, the fragments are a buffer's again; opened again after the stream
  // was, what comes starts with a gap. The output plays noise (a number sequence of its
  // own), so that a stretch of the capture is found in one place only.
  void liveTapFollowsTheCapture() {
    TAudioOut out;
    out.SetFrameRate(22050);
    std::uint32_t noise = 1;
    out.OnFillBuffer = [&](void* buffer, int& size) {
      auto* s = static_cast<std::int16_t*>(buffer);
      for (int i = 0; i < size / 2; ++i) {
        noise = noise * 1664525u + 1013904223u;
        s[i] = static_cast<std::int16_t>(static_cast<std::int32_t>(noise >> 16) / 4 - 8192);
      }
      return true;
    };
    TAudioIn in;
    in.SetBufferSize(kCaptureBytes);
    in.SetNumBuffers(2);
    in.SetFrameRate(44100);
    in.SetStereo(true);
    std::vector<std::int16_t> buffered, live;
    std::vector<qint64> arrivals;  // ms, per block
    std::vector<std::size_t> frames;
    std::vector<bool> gaps;
    QElapsedTimer clock;
    clock.start();
    in.OnBufferFilled = [&](void* buffer, int& size) {
      const auto* s = static_cast<const std::int16_t*>(buffer);
      buffered.insert(buffered.end(), s, s + size / 2);
      return true;
    };
    in.OnLive = [&](std::span<const std::int16_t> block, bool gap) {
      live.insert(live.end(), block.begin(), block.end());
      arrivals.push_back(clock.elapsed());
      frames.push_back(block.size() / 2);
      gaps.push_back(gap);
    };
    QVERIFY2(out.Start(), out.ErrorText().c_str());
    QVERIFY2(in.Start(), in.ErrorText().c_str());
    QVERIFY(testsound::WaitFor([&] { return !buffered.empty(); }, 10000));
    QCOMPARE(in.FragmentFrames(), kCaptureBytes / 4);
    in.OpenTap();
    QVERIFY(testsound::WaitFor([&] { return live.size() >= 2 * 44100; }, 10000));  // 1 s
    QVERIFY(testsound::WaitFor([&] { return buffered.size() >= 4 * 22050; }, 10000));
    std::vector<qint64> apart;
    for (std::size_t i = 1; i < arrivals.size(); ++i) apart.push_back(arrivals[i] - arrivals[i - 1]);
    qInfo("fragment granted: %d frames; %zu blocks: median %zu frames, %lld ms apart", in.FragmentFrames(),
          frames.size(), Median(frames), Median(apart));
    // PipeWire hands over a graph cycle at a time, which the test session keeps at 1024
    // frames at 48 kHz (21.3 ms, scripts/pipewire-session.sh); PulseAudio what it grants.
    const bool pipewire = qEnvironmentVariableIsSet("KAVOLT_TEST_PIPEWIRE");
    const std::size_t mostFrames = pipewire ? 941 : 882;  // 21.3 or 20 ms
    QVERIFY(in.FragmentFrames() <= 882);
    QVERIFY2(Median(frames) <= mostFrames, qPrintable(QString::number(Median(frames))));
    // As they come: one block per fragment's time, not several at once.
    const double blockMs = static_cast<double>(Median(frames)) / 44.1;
    QVERIFY2(std::abs(static_cast<double>(Median(apart)) - blockMs) <= 3,
             qPrintable(QString("%1 ms apart, %2 ms each").arg(Median(apart)).arg(blockMs)));
    QCOMPARE(std::count(gaps.begin(), gaps.end(), true), 1);  // the opening's only
    QCOMPARE(in.DroppedSamples(), 0u);
    // The live samples are the buffers' samples: found at one place, and equal over all
    // they share from there.
    const long at = Find(buffered, std::span<const std::int16_t>(live).first(4000));
    QVERIFY(at >= 0);
    const std::size_t shared = std::min(live.size(), buffered.size() - static_cast<std::size_t>(at));
    QVERIFY(shared >= 44100);
    QVERIFY(std::equal(live.begin(), live.begin() + static_cast<long>(shared), buffered.begin() + at));

    in.Restart();  // a reopen while the tap is open: small fragments at once, a gap first
    const std::size_t before = gaps.size();
    QVERIFY(testsound::WaitFor([&] { return gaps.size() > before + 10; }, 10000));
    QVERIFY(gaps[before]);
    QCOMPARE(std::count(gaps.begin() + static_cast<long>(before), gaps.end(), true), 1);
    QVERIFY(in.FragmentFrames() <= 882);

    in.CloseTap();
    QVERIFY(testsound::WaitFor([&] { return in.FragmentFrames() == kCaptureBytes / 4; }, 5000));
    const std::size_t closed = arrivals.size();
    const std::size_t buffers = buffered.size();
    QVERIFY(testsound::WaitFor([&] { return buffered.size() >= buffers + 2 * 22050; }, 10000));
    QCOMPARE(arrivals.size(), closed);
  }

  void serverGoingAwayIsKeptAsAnError() {
    testsound::PrivateServer server;
    QVERIFY(server.Start());
    TAudioOut out;
    out.OnFillBuffer = [](void* buffer, int& size) {
      generator::FillBuffer(buffer, size, 0, 22050, 441, 3000);
      return true;
    };
    Recorder rec;
    QVERIFY2(out.Start(), out.ErrorText().c_str());
    QVERIFY2(rec.in.Start(), rec.in.ErrorText().c_str());
    QVERIFY(testsound::WaitFor([&] { return !rec.arrivals.empty(); }, 10000));

    server.Kill();
    QVERIFY(testsound::WaitFor([&] { return !rec.in.Running() && !out.Running(); }, 10000));
    QVERIFY(!rec.in.ErrorText().empty());
    QVERIFY(!out.ErrorText().empty());
    qInfo("errors kept: capture \"%s\", output \"%s\"", rec.in.ErrorText().c_str(), out.ErrorText().c_str());
    QVERIFY(!out.Start());  // no server: refused, error kept, nothing thrown

    QVERIFY(server.Start());  // the server is back: a new start succeeds
    QVERIFY2(out.Start(), out.ErrorText().c_str());
    QVERIFY2(rec.in.Start(), rec.in.ErrorText().c_str());
    const std::size_t before = rec.arrivals.size();
    QVERIFY(testsound::WaitFor([&] { return rec.arrivals.size() > before; }, 10000));
  }
};

QTEST_GUILESS_MAIN(AudioServerTest)
#include "test_audio_server.moc"
