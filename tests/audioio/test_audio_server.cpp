// The audio components against a real PulseAudio server: the generator looped back
// through a null sink, a stereo file played in with pacat, and a server that dies.
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <numeric>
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
