// Sine samples, buffer filling and the source readout texts. Sample values come from
// reference.py beside this file. The held sine (HeldSignal.h) against its formula in
// extended precision.
#include <QTest>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <optional>

#include "generator/HeldSignal.h"
#include "generator/Sine.h"
#include "instrument/Reading.h"

using namespace generator;

namespace {

// Checks two ways of making sine samples against reference values or a formula, and the texts and
// limits shown for amplitude and frequency. Table-driven tests take their rows from the function
// of the same name ending in _data. The FillBuffer tests lean on SampleAt, which the first test
// ties to fixed numbers, so a failure there puts the later comparisons in doubt. HeldSine is
// judged separately, by a formula worked out inside its own test.
constexpr int kRate = 22050;
constexpr int kBufferBytes = 8192;
// Two bytes make one sample, so a buffer holds 4096 of them and buffer n starts at sample index n
// * 4096.
constexpr int kSamples = kBufferBytes / 2;

// Fills one whole buffer and rebuilds its samples low byte first, whatever the host's byte order.
// filledCount counts the buffers before this one, not samples: 323 starts at index 1323008.
std::array<std::int16_t, kSamples> Fill(std::int64_t filledCount, int frequency, int amplitude) {
  std::array<std::uint8_t, kBufferBytes> bytes{};
  FillBuffer(bytes.data(), kBufferBytes, filledCount, kRate, frequency, amplitude);
  std::array<std::int16_t, kSamples> samples{};
  for (int k = 0; k < kSamples; ++k)
    samples[k] = static_cast<std::int16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
  return samples;
}

}  // namespace

class GeneratorTest : public QObject {
  Q_OBJECT
 private slots:
  // The column names and types must match the QFETCH lines of samples(), so the index is written
  // as qint64 in each row.
  void samples_data() {
    QTest::addColumn<qint64>("index");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << qint64(0) << 50 << 3000 << 0;
    // The sine gives 42.74 here, so 43 shows rounding to nearest where truncation would give 42.
    QTest::newRow("1") << qint64(1) << 50 << 3000 << 43;
    QTest::newRow("2") << qint64(2) << 50 << 3000 << 85;
    // A period is 441 samples, which puts the peak at 110.25. Index 110 is near enough to round to
    // the full amplitude.
    QTest::newRow("110 peak") << qint64(110) << 50 << 3000 << 3000;
    QTest::newRow("330 trough") << qint64(330) << 50 << 3000 << -3000;
    QTest::newRow("441") << qint64(441) << 50 << 3000 << 0;
    QTest::newRow("1 full") << qint64(1) << 50 << 32767 << 467;
    QTest::newRow("110 full") << qint64(110) << 50 << 32767 << 32767;
    // These three neighbours straddle the largest signed 32-bit index. They fall evenly, 2733,
    // 2715, 2696, where a wrapped index would break the slope.
    QTest::newRow("2^31 - 1") << qint64(2147483647) << 50 << 3000 << 2733;
    QTest::newRow("2^31") << qint64(2147483648) << 50 << 3000 << 2715;
    QTest::newRow("2^31 + 1") << qint64(2147483649) << 50 << 3000 << 2696;
    QTest::newRow("2^31 - 1 at 999 Hz") << qint64(2147483647) << 999 << 32767 << -21311;
    QTest::newRow("2^31 at 999 Hz") << qint64(2147483648) << 999 << 32767 << -13463;
    QTest::newRow("amplitude 0") << qint64(110) << 50 << 0 << 0;
  }
  void samples() {
    QFETCH(qint64, index);
    QFETCH(int, frequency);
    QFETCH(int, amplitude);
    QFETCH(int, expected);
    QCOMPARE(int(SampleAt(index, kRate, frequency, amplitude)), expected);
  }

  // The buffer takes a cheaper road than the formula; every sample must still be the
  // formula's, also late in a long run where the two roads differ by whole steps.
  void buffersHoldTheFormulasSamples_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<qint64>("filledCount");
    QTest::newRow("start, 50 Hz") << 50 << 3000 << qint64(0);
    QTest::newRow("start, full scale") << 999 << 32767 << qint64(0);
    QTest::newRow("a minute in, 437 Hz") << 437 << 12345 << qint64(323);
    QTest::newRow("a day in, full scale") << 999 << 32767 << qint64(465'117);
    QTest::newRow("a year in, 20 Hz") << 20 << 32767 << qint64(169'767'773);
    QTest::newRow("two centuries in") << 777 << 30000 << qint64(34'000'000'000);
    QTest::newRow("amplitude 1") << 50 << 1 << qint64(1'000);
  }
  void buffersHoldTheFormulasSamples() {
    QFETCH(int, frequency);
    QFETCH(int, amplitude);
    QFETCH(qint64, filledCount);
    // Eight buffers in a row, 32768 samples, are compared for each starting point. QFAIL leaves
    // the function, so the first mismatch ends the row.
    for (qint64 buffer = filledCount; buffer < filledCount + 8; ++buffer) {
      const auto samples = Fill(buffer, frequency, amplitude);
      for (int k = 0; k < kSamples; ++k)
        if (samples[k] != SampleAt(buffer * kSamples + k, kRate, frequency, amplitude))
          QFAIL(qPrintable(QString("buffer %1, sample %2: %3, not %4")
                               .arg(buffer)
                               .arg(k)
                               .arg(samples[k])
                               .arg(SampleAt(buffer * kSamples + k, kRate, frequency, amplitude))));
    }
  }

  void bufferIsLittleEndianAndStartsAtItsIndex() {
    std::array<std::uint8_t, 8> bytes{};
    FillBuffer(bytes.data(), 7, 0, kRate, 50, 3000);  // 3 samples; the odd byte is left alone
    QCOMPARE(int(bytes[2]), 43);
    QCOMPARE(int(bytes[3]), 0);
    // A fourth sample would be 128 and put 128 in this byte, so zero shows that the odd byte was
    // not written.
    QCOMPARE(int(bytes[6]), 0);
    const auto second = Fill(1, 50, 3000);  // the second buffer starts at index 4096
    QCOMPARE(second[0], SampleAt(4096, kRate, 50, 3000));
  }

  void buffersJoinWithoutAJump_data() {
    QTest::addColumn<qint64>("filledCount");
    QTest::newRow("first two buffers") << qint64(0);
    // 524288 buffers of 4096 samples reach index 2^31, where a 32-bit index would wrap.
    QTest::newRow("across index 2^31") << qint64(524287);
  }
  void buffersJoinWithoutAJump() {
    QFETCH(qint64, filledCount);
    const auto a = Fill(filledCount, 50, 3000);
    const auto b = Fill(filledCount + 1, 50, 3000);
    // At 50 Hz and amplitude 3000 neighbouring samples differ by at most 43.
    QVERIFY(std::abs(b[0] - a[kSamples - 1]) <= 43);
    // The slope check alone would also pass a buffer that repeated the last sample; equality with
    // the formula pins the exact index.
    QCOMPARE(b[0], SampleAt((filledCount + 1) * kSamples, kRate, 50, 3000));
    for (int k = 1; k < kSamples; ++k) QVERIFY(std::abs(a[k] - a[k - 1]) <= 43);
  }

  void silenceAtAmplitudeZeroOrNoFrameRate() {
    for (std::int16_t s : Fill(3, 999, 0)) QCOMPARE(s, std::int16_t(0));
    // The bytes start as 0x55, so zeros afterwards prove that a frame rate of 0 still writes
    // silence over the whole buffer.
    std::array<std::uint8_t, 16> bytes;
    bytes.fill(0x55);
    FillBuffer(bytes.data(), 16, 0, 0, 50, 3000);
    for (std::uint8_t b : bytes) QCOMPARE(b, std::uint8_t(0));
  }

  // Every sample is the formula's, its turn reduced exactly, wherever the run is (a day
  // or centuries in, where a phase in floating point would have drifted off).
  void heldSineIsItsFormula_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<qint64>("first");
    QTest::newRow("10 kHz at 44100, start") << 44100 << 10000 << 10000 << qint64(0);
    // Starts 777 samples before the end of the day, so the run of 5000 crosses it.
    QTest::newRow("20 Hz at 48000, a day in") << 48000 << 20 << 32767 << qint64(48000LL * 86400 - 777);
    QTest::newRow("9999 Hz at 44100, 2^40 in") << 44100 << 9999 << 32767 << (qint64(1) << 40);
    // Amplitude 1 makes each sine of 1/2 an exact tie between 0 and 1.
    QTest::newRow("1 kHz at 96000, centuries in") << 96000 << 1000 << 1 << qint64(1'000'000'000'000'003);
  }
  void heldSineIsItsFormula() {
    QFETCH(int, rate);
    QFETCH(int, frequency);
    QFETCH(int, amplitude);
    QFETCH(qint64, first);
    // Must cover a whole period of each row, the longest being 4900 samples, or the count of ties
    // at the end could miss some.
    constexpr int kCount = 5000;
    std::array<std::int16_t, kCount> samples{};
    // Unlike FillBuffer, this takes the index of the first sample, not a count of buffers.
    HeldSine(amplitude, frequency).Fill(samples.data(), kCount, first, rate);
    int halves = 0;
    for (int k = 0; k < kCount; ++k) {
      // The turn is reduced as an integer, in 128 bits so that the product cannot overflow, and
      // the sine's argument stays below one turn. At 10000 Hz and rate 44100, index 5 gives 50000
      // % 44100 = 5900.
      const auto numerator = static_cast<std::int64_t>(static_cast<__int128>(first + k) * frequency % rate);
      const long double value =
          std::sin(2 * 3.141592653589793238462643383279503L * numerator / rate) * amplitude;
      auto expected = static_cast<int>(std::llrint(value));
      // Near a half only an exact one (a sine of 1/2) is a tie: it goes to the even neighbour.
      if (std::fabs(std::fabs(value - std::trunc(value)) - 0.5L) < 1e-9L) {
        // A sine of 1/2 in size falls on twelfths of a turn, such as 1/12 or 5/12, so 12 *
        // numerator must divide by the rate.
        QVERIFY2(12 * numerator % rate == 0, "a value this near a half that is not one");
        // The computed sine may land a hair off the tie and round the wrong way. Half the
        // amplitude is exact, and llrint in the default rounding mode takes it to even: 0.5 to 0,
        // 16383.5 to 16384.
        expected = static_cast<int>(std::llrint(value < 0 ? -0.5L * amplitude : 0.5L * amplitude));
        ++halves;
      }
      if (samples[k] != expected)
        QFAIL(qPrintable(QString("sample %1: %2, not %3").arg(first + k).arg(samples[k]).arg(expected)));
    }
    // Ties need an odd amplitude and a period divisible by 12. At 96000 and 1000 Hz the period is
    // 96, so they must occur; at 44100 and 10000 Hz it is 441, so they must not. This keeps the
    // tie branch from going untested unnoticed.
    QCOMPARE(halves > 0, amplitude % 2 == 1 && (rate / std::gcd(rate, frequency)) % 12 == 0);
  }

  void amplitudeReadout_data() {
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0.00 V";
    // 175 and 176 sit on either side of a step in the readout, which jumps from 0.00 to 0.02.
    QTest::newRow("175") << 175 << "0.00 V";
    QTest::newRow("176") << 176 << "0.02 V";
    QTest::newRow("1500") << 1500 << "0.08 V";
    QTest::newRow("3000") << 3000 << "0.18 V";
    QTest::newRow("32767") << 32767 << "1.88 V";
  }
  void amplitudeReadout() {
    QFETCH(int, amplitude);
    QFETCH(QString, text);
    // The second argument is empty in every row, so these texts hold for that case only.
    QCOMPARE(QString::fromStdString(instrument::SourceReading(amplitude, std::nullopt).text), text);
  }

  void frequencyTexts_data() {
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("readout");
    QTest::addColumn<QString>("label");
    // The readout has a space before the unit and the label has none.
    QTest::newRow("20") << 20 << "20 Hz"
                        << "frekvence [20Hz]";
    QTest::newRow("50") << 50 << "50 Hz"
                        << "frekvence [50Hz]";
    QTest::newRow("999") << 999 << "999 Hz"
                         << "frekvence [999Hz]";
  }
  void frequencyTexts() {
    QFETCH(int, frequency);
    QFETCH(QString, readout);
    QFETCH(QString, label);
    QCOMPARE(QString::fromStdString(FrequencyText(frequency)), readout);
    QCOMPARE(QString::fromStdString(FrequencyLabel(frequency)), label);
  }

  void frequencyNeverStaysBelow20() {
    // Values below 20 are raised to it, 20 itself is kept, and 999 passes unchanged.
    QCOMPARE(LimitFrequency(0), 20);
    QCOMPARE(LimitFrequency(19), 20);
    QCOMPARE(LimitFrequency(20), 20);
    QCOMPARE(LimitFrequency(999), 999);
  }
};

// Runs without an application object, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(GeneratorTest)
#include "test_generator.moc"
