// The hand-over between the audio thread and the window thread under load, with threads
// of our own only, so that ThreadSanitizer sees every access (the build with
// KAVOLT_TSAN runs it): the lock-free index queue alone with a payload behind each index,
// and the capture and output components with a second thread as their audio thread and
// the stream closed and reopened between runs, and the capture's live tap opened and
// closed while its audio thread runs. A missing acquire/release shows as a
// sanitizer report; a lost, doubled or torn buffer fails here in any build.
#include <QCoreApplication>
#include <QTest>
#include <atomic>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "audioio/InProcessDevice.h"
#include "audioio/IndexQueue.h"
#include "audioio/TAudioIn.h"
#include "audioio/TAudioOut.h"

using namespace audioio;

namespace {

// A counting signal that is never 0, so that it cannot be taken for silence.
std::int16_t Counted(std::uint32_t n) { return static_cast<std::int16_t>(n % 30000 + 1); }

void FillCounting(std::int16_t* samples, int count, std::uint32_t& next) {
  for (int i = 0; i < count; ++i) samples[i] = Counted(next++);
}

bool IsCounting(const std::int16_t* samples, int count, std::uint32_t& next) {
  bool ok = true;
  for (int i = 0; i < count; ++i) ok = ok && samples[i] == Counted(next++);
  return ok;
}

}  // namespace

class HandoverTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { InProcessDevice::Install(); }

  // The queue alone, as the output component uses it: one thread fills buffers and
  // queues their indices, the other takes them, checks them and hands them back. Each
  // stream ends with both threads joined and the queues reset to another size, as
  // closing a stream does.
  void indexQueueCarriesBuffersBetweenTwoThreads_data() {
    QTest::addColumn<int>("buffers");
    QTest::addColumn<int>("samples");
    QTest::newRow("one buffer") << 1 << 64;
    QTest::newRow("two buffers") << 2 << 16;
    QTest::newRow("eight small buffers") << 8 << 3;
  }
  void indexQueueCarriesBuffersBetweenTwoThreads() {
    QFETCH(int, buffers);
    QFETCH(int, samples);
    constexpr int kStreams = 5;
    constexpr int kBuffersPerStream = 20000;
    IndexQueue queued, returned;
    for (int stream = 0; stream < kStreams; ++stream) {
      const int count = buffers + stream % 2;  // reopened with another size
      std::vector<std::vector<std::int16_t>> ring(
          static_cast<std::size_t>(count), std::vector<std::int16_t>(static_cast<std::size_t>(samples)));
      queued.Reset(count);
      returned.Reset(count);
      for (int i = 0; i < count; ++i) QVERIFY(returned.Push(i));
      std::atomic<bool> ordered{true};
      std::atomic<int> taken{0};
      // The taking side: every buffer continues the count where the previous one ended.
      std::thread taker([&] {
        std::uint32_t expected = 0;
        for (int n = 0; n < kBuffersPerStream;) {
          const int index = queued.Pop();
          if (index < 0) {
            std::this_thread::yield();
            continue;
          }
          if (!IsCounting(ring[static_cast<std::size_t>(index)].data(), samples, expected)) ordered = false;
          while (!returned.Push(index)) std::this_thread::yield();
          ++n;
          taken.fetch_add(1, std::memory_order_relaxed);
        }
      });
      // The filling side.
      std::thread filler([&] {
        std::uint32_t next = 0;
        for (int n = 0; n < kBuffersPerStream;) {
          const int index = returned.Pop();
          if (index < 0) {
            std::this_thread::yield();
            continue;
          }
          FillCounting(ring[static_cast<std::size_t>(index)].data(), samples, next);
          while (!queued.Push(index)) std::this_thread::yield();
          ++n;
        }
      });
      filler.join();
      taker.join();
      QVERIFY2(ordered, qPrintable(QStringLiteral("stream %1").arg(stream)));
      QCOMPARE(taken.load(), kBuffersPerStream);
      QCOMPARE(queued.Pop(), -1);  // nothing left over, nothing doubled
    }
  }

  // The capture component with a second thread as its audio thread, stopped and started
  // again between runs; one run ends with the stream failing from the audio thread.
  void captureStreamReopenedUnderLoad() {
    TAudioIn in;
    in.SetBufferSize(256);
    in.SetNumBuffers(3);
    std::uint32_t expected = 0;
    bool ordered = true;
    int buffers = 0;
    in.OnBufferFilled = [&](void* buffer, int& size) {
      if (!IsCounting(static_cast<const std::int16_t*>(buffer), size / 2, expected)) ordered = false;
      ++buffers;
      return true;
    };
    for (int run = 0; run < 6; ++run) {
      const bool failing = run == 3;
      QVERIFY(in.Start());
      InProcessDevice* device = InProcessDevice::Capturing();
      expected = 0;
      ordered = true;
      buffers = 0;
      std::atomic<bool> done{false};
      std::thread audio([&] {
        std::vector<std::int16_t> chunk(40);
        std::uint32_t next = 0;
        for (int i = 0; i < 3000; ++i) {
          // Drops happen while the window thread is behind; the count then resumes from a
          // later value, so a run is checked only while nothing was dropped.
          FillCounting(chunk.data(), static_cast<int>(chunk.size()), next);
          device->Capture(chunk);
          if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (failing) device->Fail("connection terminated");
        done = true;
      });
      while (!done) QCoreApplication::processEvents();
      audio.join();
      QCoreApplication::processEvents();
      QVERIFY(buffers > 0);
      if (in.DroppedSamples() == 0) QVERIFY2(ordered, qPrintable(QStringLiteral("run %1").arg(run)));
      QCOMPARE(in.Running(), !failing);
      if (failing) QCOMPARE(in.ErrorText(), std::string("connection terminated"));
      in.Stop();
      QVERIFY(InProcessDevice::Capturing() == nullptr);
    }
  }

  // The live tap while a second thread captures a counting signal: every block continues
  // the count where the one before ended unless it says there is a gap before it, and
  // the window thread opens and closes the tap while the audio thread writes into it.
  void liveTapUnderLoad() {
    TAudioIn in;
    in.SetBufferSize(256);
    in.SetNumBuffers(3);
    in.SetStereo(true);
    std::int16_t last = 0;
    bool ordered = true;
    int blocks = 0, gaps = 0;
    in.OnLive = [&](std::span<const std::int16_t> block, bool gap) {
      // Counted(n) is n % 30000 + 1: the value after `last` is Counted(last).
      std::uint32_t next = static_cast<std::uint32_t>(gap ? block[0] - 1 : last);
      if (!IsCounting(block.data(), static_cast<int>(block.size()), next)) ordered = false;
      last = block.back();
      ++blocks;
      gaps += gap;
    };
    QVERIFY(in.Start());
    InProcessDevice* device = InProcessDevice::Capturing();
    std::atomic<bool> done{false};
    std::thread audio([&] {
      std::vector<std::int16_t> chunk(40);
      std::uint32_t next = 0;
      for (int i = 0; i < 20000; ++i) {
        FillCounting(chunk.data(), static_cast<int>(chunk.size()), next);
        device->Capture(chunk);
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      done = true;
    });
    for (int round = 0; !done; ++round) {
      QCoreApplication::processEvents();
      if (round % 97 == 0) in.OpenTap();
      if (round % 211 == 0) in.CloseTap();
    }
    audio.join();
    QCoreApplication::processEvents();
    QVERIFY(blocks > 100);
    QVERIFY(gaps > 0);
    QVERIFY(ordered);
  }

  // The output component likewise: what the audio thread plays is the counting signal
  // the window thread wrote, buffer after buffer, with silence only where it ran dry.
  void outputStreamReopenedUnderLoad() {
    TAudioOut out;
    out.SetBufferSize(128);
    out.SetNumBuffers(4);
    std::uint32_t written = 0;
    out.OnFillBuffer = [&](void* buffer, int& size) {
      FillCounting(static_cast<std::int16_t*>(buffer), size / 2, written);
      return true;
    };
    for (int run = 0; run < 6; ++run) {
      written = 0;
      QVERIFY(out.Start());
      InProcessDevice* device = InProcessDevice::Playing();
      std::atomic<bool> done{false};
      bool ordered = true;
      std::thread audio([&] {
        std::int16_t chunk[24];
        std::uint32_t expected = 0;
        for (int i = 0; i < 3000; ++i) {
          device->Play(chunk, 24);
          for (const std::int16_t s : chunk) {
            if (s == Counted(expected))
              ++expected;
            else if (s != 0)
              ordered = false;  // silence (an underrun) is the only gap allowed
          }
          if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        done = true;
      });
      while (!done) QCoreApplication::processEvents();
      audio.join();
      QCoreApplication::processEvents();
      QVERIFY2(ordered, qPrintable(QStringLiteral("run %1").arg(run)));
      QVERIFY(out.PlayedBuffers() > 0);
      out.Stop();
      QVERIFY(InProcessDevice::Playing() == nullptr);
    }
  }
};

QTEST_GUILESS_MAIN(HandoverTest)
#include "test_handover.moc"
