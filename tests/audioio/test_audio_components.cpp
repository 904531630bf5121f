// The audio components against the in-process device: buffer rotation, handler answers,
// dropped samples, the filled count, refused starts, failures and destruction, retries
// after a failure, a refill that makes the queued samples follow a change (and the
// device take again what it has not played), and a handover
// that allocates nothing and wakes a sleeping loop; the live tap beside the buffers.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <span>
#include <thread>
#include <vector>

#include "audioio/InProcessDevice.h"
#include "audioio/TAudioIn.h"
#include "audioio/TAudioOut.h"
#include "generator/Sine.h"

using namespace audioio;

// Counts the allocations made on a thread while it is marked as the audio thread.
namespace {
thread_local bool tAudioThread = false;
std::atomic<int> gAudioAllocations{0};
}  // namespace

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KAVOLT_THREAD_SANITIZER 1
#endif
#endif

#ifdef KAVOLT_THREAD_SANITIZER
// ThreadSanitizer's runtime defines operator new itself; its allocation hook sees every
// allocation (malloc included) instead.
#include <sanitizer/allocator_interface.h>
namespace {
void CountAllocation(const volatile void*, std::size_t) {
  if (tAudioThread) gAudioAllocations.fetch_add(1);
}
void IgnoreFree(const volatile void*) {}
const int gHooked = __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
}  // namespace
#else
void* operator new(std::size_t size) {
  if (tAudioThread) gAudioAllocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

std::vector<std::int16_t> Samples(int first, int count) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) s[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(first + i);
  return s;
}

// A capture component of three 8-byte buffers (4 samples, 2 stereo frames each).
struct Capture {
  TAudioIn in;
  std::vector<std::vector<std::int16_t>> seen;
  std::vector<const void*> addresses;
  std::vector<bool> answers;  // per call; true once they run out
  Capture() {
    in.SetBufferSize(8);
    in.SetNumBuffers(3);
    in.SetStereo(true);
    in.SetFrameRate(44100);
    in.OnBufferFilled = [this](void* buffer, int& size) {
      const auto* s = static_cast<const std::int16_t*>(buffer);
      seen.emplace_back(s, s + size / 2);
      addresses.push_back(buffer);
      return seen.size() <= answers.size() ? bool(answers[seen.size() - 1]) : true;
    };
  }
  InProcessDevice& Device() { return *InProcessDevice::Capturing(); }
};

// An output component of four 4-byte buffers (2 mono samples each) whose handler writes
// the filled count it sees into both samples.
struct Output {
  TAudioOut out;
  std::vector<std::int64_t> counts;
  bool answer = true;
  Output() {
    out.SetBufferSize(4);
    out.SetNumBuffers(4);
    out.SetFrameRate(22050);
    out.OnFillBuffer = [this](void* buffer, int& size) {
      counts.push_back(out.FilledCount());
      auto* s = static_cast<std::int16_t*>(buffer);
      for (int i = 0; i < size / 2; ++i) s[i] = static_cast<std::int16_t>(100 + out.FilledCount());
      return answer;
    };
  }
  InProcessDevice& Device() { return *InProcessDevice::Playing(); }
};

void Deliver() { QCoreApplication::processEvents(); }

// What the live tap handed over, in order, with a 0 standing for each gap (the samples
// are counted from 1, so no sample is 0).
struct Tapped {
  std::vector<std::int16_t> samples;
  explicit Tapped(TAudioIn& in) {
    in.OnLive = [this](std::span<const std::int16_t> block, bool gap) {
      if (gap) samples.push_back(0);
      samples.insert(samples.end(), block.begin(), block.end());
    };
  }
};

enum class Between { Nothing, FallingBehind, Reopen, Move, Hole, CloseAndOpen };

struct Setting {
  int amplitude, frequency;
};

// The generator on an output of the component's default buffers (4096 mono samples).
struct Generator {
  TAudioOut out;
  Setting setting{3000, 50};
  Generator() {
    out.OnFillBuffer = [this](void* buffer, int& size) {
      generator::FillBuffer(buffer, size, out.FilledCount(), out.FrameRate(), setting.frequency,
                            setting.amplitude);
      return true;
    };
  }
  // Plays `samples` samples in chunks of `chunk`, the window thread taking its events
  // after each, as a device asking every few milliseconds would.
  std::vector<std::int16_t> Play(int samples, int chunk) {
    std::vector<std::int16_t> played;
    while (samples > 0) {
      const int n = std::min(chunk, samples);
      const std::vector<std::int16_t> part = InProcessDevice::Playing()->Play(n);
      played.insert(played.end(), part.begin(), part.end());
      samples -= n;
      Deliver();
    }
    return played;
  }
  // The same from a device that keeps up to `queued` frames unplayed, as the sound server
  // does, and says so before it asks for more.
  std::vector<std::int16_t> PlayQueued(int samples, int chunk, int queued) {
    std::vector<std::int16_t> played;
    while (samples > 0) {
      InProcessDevice::Playing()->Unplayed(static_cast<int>(std::min<std::int64_t>(queued, taken)));
      const std::vector<std::int16_t> part = Play(std::min(chunk, samples), chunk);
      played.insert(played.end(), part.begin(), part.end());
      samples -= static_cast<int>(part.size());
      taken += static_cast<std::int64_t>(part.size());
    }
    return played;
  }
  std::int64_t taken = 0;
};

// The first sample that is not the generator's formula at its own index for the setting
// `settingAt` gives there, told as a message; empty if every one is.
QString FirstOffFormula(const std::vector<std::int16_t>& samples,
                        const std::function<Setting(std::int64_t)>& settingAt) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto index = static_cast<std::int64_t>(i);
    const Setting s = settingAt(index);
    const std::int16_t expected = generator::SampleAt(index, 22050, s.frequency, s.amplitude);
    if (samples[i] != expected)
      return QString("sample %1: %2, expected %3").arg(i).arg(samples[i]).arg(expected);
  }
  return {};
}

}  // namespace

Q_DECLARE_METATYPE(Setting)
Q_DECLARE_METATYPE(Between)

class AudioComponentsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { InProcessDevice::Install(); }

  void defaults() {
    TAudioOut out;
    QCOMPARE(out.BufferSize(), 8192);
    QCOMPARE(out.NumBuffers(), 4);
    QCOMPARE(out.Stereo(), false);
    QCOMPARE(out.Quantization(), 16);
  }

  void captureRotatesThroughItsBuffers() {
    Capture c;
    QVERIFY(c.in.Start());
    QCOMPARE(c.Device().Format().channels, 2);
    QCOMPARE(c.Device().Format().frameRate, 44100);
    c.Device().Capture(Samples(0, 6));  // one buffer and a half
    c.Device().Capture(Samples(6, 6));
    QVERIFY(c.seen.empty());  // events come on the window thread's loop
    Deliver();
    QCOMPARE(int(c.seen.size()), 3);
    c.Device().Capture(Samples(12, 4));
    Deliver();
    QCOMPARE(int(c.seen.size()), 4);
    for (int b = 0; b < 4; ++b) QCOMPARE(c.seen[b], Samples(4 * b, 4));
    QCOMPARE(c.addresses[3], c.addresses[0]);  // the fourth buffer is the first again
    QVERIFY(c.addresses[1] != c.addresses[0] && c.addresses[2] != c.addresses[1]);
    QCOMPARE(c.in.DroppedSamples(), 0u);
  }

  void handlerAnsweringFalseKeepsItsBuffer() {
    Capture c;
    c.answers = {false, true, true};
    QVERIFY(c.in.Start());
    c.Device().Capture(Samples(0, 12));  // buffers 0, 1, 2
    Deliver();
    c.Device().Capture(Samples(12, 4));  // buffer 0 was kept: nowhere to go
    Deliver();
    QCOMPARE(int(c.seen.size()), 3);
    QCOMPARE(c.in.DroppedSamples(), 4u);
  }

  void samplesAreDroppedWhileNoBufferIsFree() {
    Capture c;
    QVERIFY(c.in.Start());
    c.Device().Capture(Samples(0, 14));  // 3 buffers full, 2 samples dropped
    QCOMPARE(c.in.DroppedSamples(), 2u);
    Deliver();
    c.Device().Capture(Samples(100, 4));  // buffer 0 is free again
    Deliver();
    QCOMPARE(int(c.seen.size()), 4);
    QCOMPARE(c.seen[3], Samples(100, 4));
  }

  void outputFillsAllBuffersInsideTheStart() {
    Output o;
    QVERIFY(o.out.Start());
    QCOMPARE(o.counts, (std::vector<std::int64_t>{0, 1, 2, 3}));
    QCOMPARE(o.out.FilledCount(), 4);
    QCOMPARE(o.Device().Play(3), (std::vector<std::int16_t>{100, 100, 101}));
  }

  void filledCountRunsOnAsBuffersArePlayed() {
    Output o;
    QVERIFY(o.out.Start());
    o.Device().Play(8);  // all four buffers played
    Deliver();
    QCOMPARE(o.counts, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    QCOMPARE(o.Device().Play(2), (std::vector<std::int16_t>{104, 104}));
  }

  void silencePlaysWhenTheQueueRunsDry() {
    Output o;
    QVERIFY(o.out.Start());
    const auto first = o.Device().Play(10);  // 8 queued samples, then 2 of silence
    QCOMPARE(first[7], std::int16_t(103));
    QCOMPARE(first[8], std::int16_t(0));
    QCOMPARE(o.out.Underruns(), 1u);
    QVERIFY(o.out.Running());
    Deliver();  // the window thread catches up and playing goes on
    QCOMPARE(o.Device().Play(1), (std::vector<std::int16_t>{104}));
  }

  void startIsRefusedWhileRunning() {
    Output o;
    QVERIFY(o.out.Start());
    o.Device().Play(2);
    Deliver();
    const auto counts = o.counts;
    QVERIFY(!o.out.Start());
    QCOMPARE(o.counts, counts);
    QCOMPARE(o.out.FilledCount(), 5);
    QVERIFY(o.out.ErrorText().empty());
    Capture c;
    QVERIFY(c.in.Start());
    QVERIFY(!c.in.Start());
  }

  void failuresAreKeptAndALaterStartSucceeds() {
    Output o;
    InProcessDevice::FailNextOpen("no sound server");
    QVERIFY(!o.out.Start());
    QCOMPARE(o.out.ErrorText(), std::string("no sound server"));
    QVERIFY(!o.out.Running());
    QVERIFY(o.out.Start());
    QVERIFY(o.out.ErrorText().empty());
    o.Device().Fail("connection terminated");
    Deliver();
    QVERIFY(!o.out.Running());
    QCOMPARE(o.out.ErrorText(), std::string("connection terminated"));
    QVERIFY(InProcessDevice::Playing() == nullptr);  // the device was released
    o.counts.clear();
    QVERIFY(o.out.Start());  // the filled count starts at 0 again
    QCOMPARE(o.counts.front(), std::int64_t(0));
  }

  // After Refill every sample not yet handed to the device is the formula's for the new
  // setting at its own index: nothing skipped, nothing repeated, nothing old left queued.
  void refillMakesTheQueuedSamplesFollowAChange_data() {
    QTest::addColumn<Setting>("from");
    QTest::addColumn<Setting>("to");
    QTest::addColumn<int>("playedBefore");  // samples played before the change
    QTest::addColumn<Setting>("thenTo");    // a second change before the first was taken
    const Setting none{-1, -1};
    QTest::newRow("amplitude up") << Setting{3000, 50} << Setting{20000, 50} << 5000 << none;
    QTest::newRow("amplitude down") << Setting{20000, 50} << Setting{3000, 50} << 7000 << none;
    QTest::newRow("amplitude to zero") << Setting{3000, 50} << Setting{0, 50} << 9000 << none;
    QTest::newRow("frequency up") << Setting{3000, 50} << Setting{3000, 1000} << 6000 << none;
    QTest::newRow("frequency down") << Setting{3000, 1000} << Setting{3000, 20} << 3000 << none;
    QTest::newRow("at a buffer boundary") << Setting{3000, 50} << Setting{10000, 440} << 2 * 4096 << none;
    QTest::newRow("before the first buffer is played")
        << Setting{3000, 50} << Setting{10000, 50} << 0 << none;
    QTest::newRow("twice before the switch")
        << Setting{3000, 50} << Setting{10000, 300} << 4500 << Setting{25000, 60};
  }
  void refillMakesTheQueuedSamplesFollowAChange() {
    QFETCH(Setting, from);
    QFETCH(Setting, to);
    QFETCH(int, playedBefore);
    QFETCH(Setting, thenTo);
    constexpr int kChunk = 441;
    Generator g;
    g.setting = from;
    QVERIFY(g.out.Start());
    std::vector<std::int16_t> played = g.Play(playedBefore, kChunk);
    g.setting = to;
    g.out.Refill();
    // The second change waits for the audio thread to take the first (its next chunk).
    const bool twice = thenTo.amplitude >= 0;
    if (twice) {
      g.setting = thenTo;
      g.out.Refill();
    }
    const std::vector<std::int16_t> after = g.Play(6 * 4096, kChunk);
    played.insert(played.end(), after.begin(), after.end());
    QCOMPARE(g.out.Underruns(), 0u);
    const QString wrong = FirstOffFormula(played, [&](std::int64_t index) {
      return index < playedBefore ? from : twice && index >= playedBefore + kChunk ? thenTo : to;
    });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }

  // Where the device says what it has not played, a change has it take that again: the
  // samples heard are the old setting's up to where it stepped back and the new one's from
  // there on, each the formula's at its own index; nothing skipped, nothing twice.
  void refillRewritesWhatTheDeviceHasNotPlayed_data() {
    QTest::addColumn<Setting>("from");
    QTest::addColumn<Setting>("to");
    QTest::addColumn<int>("playedBefore");  // samples taken before the change
    QTest::addColumn<int>("unplayed");      // of those, what the device says it has not played
    QTest::addColumn<int>("back");          // samples taken again
    QTest::addColumn<int>("queue");         // what the device says it has not played, as it plays
    QTest::newRow("amplitude up, back over two buffer ends")
        << Setting{3000, 50} << Setting{20000, 50} << 9000 << 6000 << 6000 << 6000;
    QTest::newRow("amplitude to zero") << Setting{3000, 50} << Setting{0, 50} << 7000 << 3000 << 3000 << 6000;
    QTest::newRow("frequency up") << Setting{3000, 50} << Setting{3000, 1000} << 6000 << 2000 << 2000 << 6000;
    QTest::newRow("frequency down") << Setting{3000, 1000} << Setting{3000, 20} << 5000 << 1000 << 1000
                                    << 6000;
    QTest::newRow("back to a buffer's end")
        << Setting{3000, 50} << Setting{10000, 440} << 2 * 4096 + 500 << 500 << 500 << 6000;
    QTest::newRow("nothing unplayed") << Setting{3000, 50} << Setting{10000, 50} << 5000 << 0 << 0 << 6000;
    QTest::newRow("more unplayed than taken")
        << Setting{3000, 50} << Setting{10000, 50} << 3000 << 8000 << 3000 << 6000;
    // A device that says it holds more than the output can keep: two buffers stay free.
    QTest::newRow("more unplayed than the output keeps")
        << Setting{3000, 50} << Setting{10000, 50} << 3 * 4096 + 1000 << 16000 << 2 * 4096 + 1000 << 16000;
  }

  void refillRewritesWhatTheDeviceHasNotPlayed() {
    QFETCH(Setting, from);
    QFETCH(Setting, to);
    QFETCH(int, playedBefore);
    QFETCH(int, unplayed);
    QFETCH(int, back);
    QFETCH(int, queue);
    constexpr int kChunk = 441;
    Generator g;
    g.setting = from;
    QVERIFY(g.out.Start());
    std::vector<std::int16_t> heard = g.PlayQueued(playedBefore, kChunk, queue);
    InProcessDevice::Playing()->Unplayed(unplayed);
    g.setting = to;
    g.out.Refill();
    const std::vector<std::int16_t> again = InProcessDevice::Playing()->Rewritten();
    QCOMPARE(int(again.size()), back);
    heard.resize(heard.size() - again.size());
    heard.insert(heard.end(), again.begin(), again.end());
    const std::vector<std::int16_t> after = g.PlayQueued(6 * 4096, kChunk, queue);
    heard.insert(heard.end(), after.begin(), after.end());
    QCOMPARE(g.out.Underruns(), 0u);
    const QString wrong =
        FirstOffFormula(heard, [&](std::int64_t index) { return index < playedBefore - back ? from : to; });
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }

  // The same with a real audio thread playing while the window thread refills again and
  // again: every sample is the formula's at its own index for one of the two settings.
  void refillWhileAnAudioThreadPlays() {
    Generator g;
    QVERIFY(g.out.Start());
    InProcessDevice* device = InProcessDevice::Playing();
    constexpr int kChunk = 441, kChunks = 200;
    std::vector<std::int16_t> played(static_cast<std::size_t>(kChunk * kChunks));
    std::atomic<bool> done{false};
    std::thread audio([&] {
      for (int c = 0; c < kChunks; ++c) {
        device->Play(played.data() + c * kChunk, kChunk);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
      }
      done = true;
    });
    const Setting a{3000, 50}, b{20000, 50};
    for (int n = 0; !done; ++n) {
      Deliver();
      g.setting = n % 2 ? a : b;
      g.out.Refill();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    audio.join();
    QCOMPARE(g.out.Underruns(), 0u);
    for (std::size_t i = 0; i < played.size(); ++i) {
      const auto index = static_cast<std::int64_t>(i);
      const std::int16_t sa = generator::SampleAt(index, 22050, a.frequency, a.amplitude),
                         sb = generator::SampleAt(index, 22050, b.frequency, b.amplitude);
      if (played[i] != sa && played[i] != sb)
        QFAIL(qPrintable(QString("sample %1: %2, expected %3 or %4").arg(i).arg(played[i]).arg(sa).arg(sb)));
    }
  }

  void refusedFormat() {
    TAudioIn in;
    in.SetQuantization(8);
    QVERIFY(!in.Start());
    QVERIFY(!in.ErrorText().empty());
  }

  void destroyingReleasesTheDeviceAndDropsPendingEvents() {
    int calls = 0;
    {
      Capture c;
      c.in.OnBufferFilled = [&](void*, int&) {
        ++calls;
        return true;
      };
      QVERIFY(c.in.Start());
      c.Device().Capture(Samples(0, 8));
    }
    QVERIFY(InProcessDevice::Capturing() == nullptr);
    Deliver();
    QCOMPARE(calls, 0);
  }

  void aFailedStreamIsOpenedAgainByItself() {
    Output o;
    QVERIFY(o.out.Start());
    o.Device().Fail("connection terminated");
    Deliver();
    QVERIFY(!o.out.Running());
    InProcessDevice::FailNextOpen("no sound server");  // the first retry fails too
    QVERIFY(QTest::qWaitFor([&] { return o.out.Running(); }, 4 * TAudioOut::RetryIntervalMs));
    QVERIFY(o.out.ErrorText().empty());
    o.out.Stop();  // a stopped component stays stopped
    QTest::qWait(TAudioOut::RetryIntervalMs + 200);
    QVERIFY(!o.out.Running());
  }

  // The tap hands over what came, beside the buffers (which see the same samples as
  // without it), with a gap where what follows does not continue what came before.
  void liveTapHandsOverWhatCame_data() {
    QTest::addColumn<Between>("between");
    QTest::addColumn<int>("lost");  // samples of the 50000 captured without a wake-up
    QTest::addColumn<bool>("gap");
    QTest::newRow("nothing") << Between::Nothing << 0 << false;
    // The ring holds 0.5 s (44100 samples), and is empty when they come.
    QTest::newRow("window thread falls behind") << Between::FallingBehind << 50000 - 44100 << true;
    QTest::newRow("stream opened again") << Between::Reopen << 0 << true;
    QTest::newRow("stream moved") << Between::Move << 0 << true;
    QTest::newRow("server lost some") << Between::Hole << 0 << true;
    QTest::newRow("tap closed and opened") << Between::CloseAndOpen << 0 << true;
  }
  void liveTapHandsOverWhatCame() {
    QFETCH(Between, between);
    QFETCH(int, lost);
    QFETCH(bool, gap);
    Capture c;
    Tapped tapped(c.in);
    QVERIFY(c.in.Start());
    QCOMPARE(c.Device().Fragment(), 2);  // a buffer's frames
    c.in.OpenTap();
    QCOMPARE(c.Device().Fragment(), 882);  // 20 ms
    QCOMPARE(c.in.FragmentFrames(), 882);
    std::vector<std::int16_t> expected{0};  // just opened: nothing before continues into it
    const auto capture = [&](const std::vector<std::int16_t>& samples, bool deliver = true) {
      c.Device().Capture(samples);
      if (deliver) Deliver();
    };
    capture(Samples(1, 8));
    expected.insert(expected.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    switch (between) {
      case Between::Nothing:
        break;
      case Between::FallingBehind: {
        std::vector<std::int16_t> many(50000);
        for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::int16_t>(i % 20000 + 100);
        for (std::size_t i = 0; i < many.size(); i += 1000)
          capture({many.begin() + i, many.begin() + i + 1000}, false);
        expected.insert(expected.end(), many.begin(), many.end() - lost);
        break;
      }
      case Between::Reopen:
        c.in.Restart();
        QCOMPARE(c.Device().Fragment(), 882);  // opened with the tap's fragment
        break;
      case Between::Move:
        c.Device().Move();
        break;
      case Between::Hole:
        c.Device().Lose();
        break;
      case Between::CloseAndOpen:
        c.in.CloseTap();
        QCOMPARE(c.Device().Fragment(), 2);
        capture(Samples(50, 8));  // not handed over
        c.in.OpenTap();
        break;
    }
    Deliver();
    const std::size_t buffersBefore = c.seen.size();
    capture(Samples(1000, 8));
    if (gap) expected.push_back(0);
    for (int i = 1000; i < 1008; ++i) expected.push_back(static_cast<std::int16_t>(i));
    QCOMPARE(tapped.samples, expected);
    QCOMPARE(int(c.seen.size() - buffersBefore), 2);  // the buffers go on as they are
    QCOMPARE(c.seen.back(), Samples(1004, 4));
    c.in.CloseTap();
    QCOMPARE(c.Device().Fragment(), 2);
    capture(Samples(2000, 8));
    QCOMPARE(tapped.samples, expected);  // closed: nothing more
  }

  void handoverAllocatesNothingOnTheAudioThread() {
    Capture c;
    Output o;
    c.in.OpenTap();  // its ring is made here, on the window thread
    QVERIFY(c.in.Start());
    QVERIFY(o.out.Start());
    InProcessDevice *capturing = &c.Device(), *playing = &o.Device();
    const std::vector<std::int16_t> samples = Samples(0, 6);
    std::int16_t played[3] = {};
    gAudioAllocations = 0;
    std::thread audio([&] {
      tAudioThread = true;
      for (int i = 0; i < 50; ++i) {
        capturing->Capture(samples);  // fills and hands over buffers
        playing->Play(played, 3);     // plays and hands back buffers
        capturing->Fail("gone");      // and reports a failure
      }
      tAudioThread = false;
    });
    audio.join();
    QCOMPARE(gAudioAllocations.load(), 0);
    Deliver();
    QVERIFY(!c.seen.empty());
  }

  void handoverWakesALoopThatWaitsForEvents() {
    // Nothing else wakes this loop: no timer fires before the guard's five seconds.
    Capture c;
    QVERIFY(c.in.Start());
    InProcessDevice* device = &c.Device();
    QEventLoop loop;
    c.in.OnBufferFilled = [&](void*, int&) {
      loop.quit();
      return true;
    };
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(5000);
    std::thread audio([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      device->Capture(Samples(0, 4));
    });
    QElapsedTimer clock;
    clock.start();
    loop.exec(QEventLoop::WaitForMoreEvents);
    audio.join();
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(guard.isActive());
  }

  void anAudioThreadNeverTouchesAHeldBuffer() {
    // A real second thread captures a counting signal while the window thread holds each
    // buffer for a moment; every delivered buffer must hold consecutive values.
    Capture c;
    c.in.SetBufferSize(400);
    c.in.SetNumBuffers(2);
    bool ordered = true;
    int buffers = 0;
    c.in.OnBufferFilled = [&](void* buffer, int& size) {
      const auto* s = static_cast<const std::int16_t*>(buffer);
      for (int i = 1; i < size / 2; ++i)
        if (std::int16_t(s[i - 1] + 1) != s[i]) ordered = false;
      QThread::usleep(200);
      ++buffers;
      return true;
    };
    QVERIFY(c.in.Start());
    InProcessDevice* device = &c.Device();
    std::atomic<bool> done{false};
    std::thread audio([&] {
      int next = 0;
      for (int chunk = 0; chunk < 2000; ++chunk) {
        device->Capture(Samples(next, 20));
        next += 20;
        if (chunk % 10 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      done = true;
    });
    while (!done) Deliver();
    audio.join();
    Deliver();
    QVERIFY(ordered);
    QVERIFY(buffers > 10);
  }
};

QTEST_GUILESS_MAIN(AudioComponentsTest)
#include "test_audio_components.moc"
