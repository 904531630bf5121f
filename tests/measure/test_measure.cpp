// Capture copy and channel measurement. Expected numbers come from reference.py beside
// this file (exact integer and decimal arithmetic), not from the code under test.
#include <QTest>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <tuple>

#include "measure/Calibration.h"
#include "measure/Channel.h"
#include "measure/SampleStore.h"

using namespace measure;

namespace {

// 44100 bytes are 22050 samples of 16 bits, or 11025 frames of two. The measurement takes N =
// 22050 positions from this size, while one channel has just 11025 samples in it.
constexpr int kBufferBytes = 44100;
// The gain multiplies R = sqrt(S / N). For 1000 on yellow, S = 11024333214 gives R = 707.085, and
// times 0.066752 that is 47.199 mV.
constexpr double kYellowGain = 0.066752;
// Blue also takes 80 off the product and divides by 24. For 1000 everywhere R = 707.116, so
// |707.116 * 1.62288 - 80| / 24 = 44.48 mV.
constexpr double kBlueGain = 1.62288;

using SampleOf = std::function<int(int frame)>;

// A capture buffer of 11025 frames, turned into the store by the capture copy.
void Capture(Store& store, const SampleOf& first, const SampleOf& second) {
  std::vector<std::uint8_t> bytes(kBufferBytes);
  for (int i = 0; i < kBufferBytes / 2; ++i) {
    // Even positions hold the first sample of a frame and odd ones the second, both called with
    // the frame number. The unsigned cast keeps the two's complement bits, so -32768 is stored as
    // the bytes 0x00, 0x80.
    const auto s = static_cast<std::uint16_t>(i % 2 == 0 ? first(i / 2) : second(i / 2));
    bytes[2 * i] = s & 0xff;
    bytes[2 * i + 1] = s >> 8;
  }
  CopyCapture(store, bytes.data(), kBufferBytes);
}

// The store is new for each call, so positions past the captured 22050 samples are still 0. The
// expected sums depend on that silent tail.
Store StoreOf(const SampleOf& first, const SampleOf& second) {
  Store store;
  Capture(store, first, second);
  return store;
}

// One channel's array and memo, as the window keeps them.
struct ChannelFixture {
  // Smoothing works in place, and the element at index N keeps its result for the next pass. A
  // fixture thus belongs to one channel, and the order of its passes matters.
  ChannelSamples samples{};
  // The memo holds the sum S of the last pass and lets a repeated pass over unchanged input be
  // recognised.
  PassMemo memo;
  double Measure(const ChannelRow& row, const Store& store, double gain, int bytes = kBufferBytes) {
    return MeasureChannel(row, store, bytes, gain, samples, memo);
  }
  // The pass step by step, its S kept where Measure keeps it.
  double MeasureLiterally(const ChannelRow& row, const Store& store, double gain, int bytes) {
    // Just the sum is handed over, so the rest of the memo does not follow this pass. The tests
    // therefore keep a fixture for either this method or Measure and never mix the two.
    return MeasureChannelFull(row, store, bytes, gain, samples, memo.sum);
  }
  double S() const { return memo.sum; }
};

// Sample shapes the bit-for-bit tables share: noise over the whole 16-bit range, the
// ends of the range, a full swing every frame, and -1 (truncation toward zero).
const SampleOf kNoise = [](int i) {
  // Seeding with the index makes the noise a pure function of i: the same position gives the same
  // value however often and in whatever order it is asked for.
  std::mt19937 random(static_cast<unsigned>(i));
  return std::uniform_int_distribution<int>(-32768, 32767)(random);
};
const SampleOf kLowest = [](int) { return -32768; };
// The two values lie 65535 apart, more than a signed 16-bit difference can hold, so the smoothing
// has to subtract in a wider type.
const SampleOf kSwing = [](int i) { return i % 2 == 0 ? -32768 : 32767; };
// When -1 is followed by 0 and halved, truncation gives 0 and the chain ends. Rounding down, as an
// arithmetic shift does, would stay at -1 and add 1 to S at position after position.
const SampleOf kMinusOne = [](int) { return -1; };

}  // namespace

// Registers the function type with Qt's meta-type system so that a table column can hold it and
// QFETCH can read it back.
Q_DECLARE_METATYPE(SampleOf)

class MeasureTest : public QObject {
  Q_OBJECT
 private slots:
  // The sums are whole numbers that can be worked out by hand. Each smoothed value is the previous
  // one plus a fraction of the difference, a half for yellow and a quarter for blue, truncated
  // toward zero; the squares from C[1] on are added up.
  void channels_data() {
    QTest::addColumn<SampleOf>("first");
    QTest::addColumn<SampleOf>("second");
    QTest::addColumn<double>("yellowS");
    QTest::addColumn<double>("yellowValue");
    QTest::addColumn<QString>("yellowText");
    QTest::addColumn<double>("blueS");
    QTest::addColumn<double>("blueValue");
    QTest::addColumn<QString>("blueText");
    const SampleOf zero = [](int) { return 0; };
    const SampleOf thousand = [](int) { return 1000; };
    const SampleOf one = [](int) { return 1; };
    const SampleOf onlyFirst = [](int k) { return k == 0 ? 1000 : 0; };
    const SampleOf lowest = [](int) { return -32768; };
    QTest::newRow("all zero") << zero << zero << 0.0 << 0.0 << "0.0 mV" << 0.0 << 0.0 << "0.00 V";
    // C[1] to C[11024] stay at 1000 and give 11024 * 1000000. Then the zeros behind them let the
    // chain decay: yellow 500, 250, 125, 62, 31, 15, 7, 3, 1 adds 333214, while blue falls more
    // slowly, 750, 562, 421 and so on, and adds 1281173.
    QTest::newRow("1000 everywhere") << thousand << thousand << 11024333214.0 << 47.1993644970806 << "47.2 mV"
                                     << 11025281173.0 << 44.4818369192409 << "0.04 V";
    // A tiny signal reads higher on blue than silence does: R is about 0.707, and |0.707 * 1.62288
    // - 80| / 24 = 3.2855. Silence itself is expected to read 0, not 80 / 24.
    QTest::newRow("1 everywhere") << one << one << 11024.0 << 0.0471986511837409 << "0.0 mV" << 11024.0
                                  << 3.28552094129947 << "0.00 V";
    QTest::newRow("first sample only (left)")
        << thousand << zero << 11024333214.0 << 47.1993644970806 << "47.2 mV" << 0.0 << 0.0 << "0.00 V";
    QTest::newRow("second sample only (right)")
        << zero << thousand << 0.0 << 0.0 << "0.0 mV" << 11025281173.0 << 44.4818369192409 << "0.04 V";
    // C[0] only starts the filter: 1000 itself is never squared, only 500, 250, ... are.
    QTest::newRow("C[0] only") << onlyFirst << onlyFirst << 333214.0 << 0.259490585234241 << "0.3 mV"
                               << 1281173.0 << 2.81789732114171 << "0.00 V";
    // S is far beyond 32 bits here, yet below 2^53, so a double still holds it exactly.
    QTest::newRow("full scale negative") << lowest << lowest << 11837287781717.0 << 1546.62878421109
                                         << "1546.6 mV" << 11838310371959.0 << 1563.47448679407 << "1.56 V";
  }
  void channels() {
    QFETCH(SampleOf, first);
    QFETCH(SampleOf, second);
    QFETCH(double, yellowS);
    QFETCH(double, yellowValue);
    QFETCH(QString, yellowText);
    QFETCH(double, blueS);
    QFETCH(double, blueValue);
    QFETCH(QString, blueText);
    const Store store = StoreOf(first, second);
    ChannelFixture yellow, blue;
    const double yv = yellow.Measure(kYellowChannel, store, kYellowGain);
    const double bv = blue.Measure(kBlueChannel, store, kBlueGain);
    // S is checked before the scaled value, so a failure here points to the extraction or
    // smoothing and one further down to gain, offset or divisor.
    QCOMPARE(yellow.S(), yellowS);
    QCOMPARE(blue.S(), blueS);
    // The tolerance is relative for values above 1 and absolute below. Without the lower bound of
    // 1 the rows expecting 0 would have no tolerance at all.
    QVERIFY2(std::fabs(yv - yellowValue) <= 1e-12 * std::max(1.0, yellowValue),
             qPrintable(QString::number(yv, 'g', 17)));
    QVERIFY2(std::fabs(bv - blueValue) <= 1e-12 * std::max(1.0, blueValue),
             qPrintable(QString::number(bv, 'g', 17)));
    QCOMPARE(QString::fromStdString(ReadoutText(Readout::Millivolts, yv)), yellowText);
    QCOMPARE(QString::fromStdString(ReadoutText(Readout::Volts, bv)), blueText);
  }

  void blueOffsetCancelsAtItsRms() {
    // R * 1.62288 = 80 reads 0 on the blue meter; the formula's absolute value makes
    // smaller RMS values read higher again.
    Store store;
    // The store is empty, so R is 0. This pins the special case of silence: the meter gives
    // exactly 0 where the plain formula would give |0 - 80| / 24 = 3.33.
    ChannelFixture blue;
    QCOMPARE(blue.Measure(kBlueChannel, store, kBlueGain), 0.0);
  }

  void readoutsRoundHalvesToEven_data() {
    QTest::addColumn<int>("readout");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // 0.25 and 0.75 are exact in binary, so they are true halves: one goes down to 0.2, the other
    // up to 0.8, in both cases to the even digit.
    QTest::newRow("0.25 mV") << 0 << 0.25 << "0.2 mV";
    QTest::newRow("0.75 mV") << 0 << 0.75 << "0.8 mV";
    QTest::newRow("0.35 mV") << 0 << 0.35 << "0.3 mV";  // 3.4999999... in binary
    // Values are in millivolts for both readouts, and the volts one divides by 1000 first: 125
    // becomes 0.125 and goes to the even 0.12.
    QTest::newRow("125 mV") << 1 << 125.0 << "0.12 V";
    QTest::newRow("135 mV") << 1 << 135.0 << "0.14 V";
    QTest::newRow("1564 mV") << 1 << 1564.0 << "1.56 V";
    QTest::newRow("0 V") << 1 << 0.0 << "0.00 V";
    QTest::newRow("1546.6 mV") << 0 << 1546.62878 << "1546.6 mV";
  }
  void readoutsRoundHalvesToEven() {
    QFETCH(int, readout);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(ReadoutText(readout == 0 ? Readout::Millivolts : Readout::Volts, value)),
             text);
  }

  void lowFrequencySineGivesHalfItsAmplitude() {
    // A 50 Hz sine of amplitude A on the first sample (left): R comes out near A / 2, since half
    // of the N summed positions hold zeros.
    constexpr double kAmplitude = 10000;
    // k counts frames at 44100 per second, so one period is 882 frames and the 11025 captured
    // frames hold 12.5 periods. Over whole half periods the mean square is half of the amplitude
    // squared.
    const SampleOf sine = [](int k) {
      return static_cast<int>(std::lround(kAmplitude * std::sin(2 * M_PI * 50 * k / 44100.0)));
    };
    const Store store = StoreOf(sine, [](int) { return 0; });
    ChannelFixture yellow;
    const double value = yellow.Measure(kYellowChannel, store, kYellowGain);
    // The sine's own RMS is A / sqrt(2), and averaging over twice as many positions divides by
    // sqrt(2) again, which leaves A / 2 = 5000. The 1 % tolerance of 50 leaves room for what the
    // smoothing takes off.
    const double rms = std::sqrt(yellow.S() / 22050);
    QVERIFY2(std::fabs(rms - kAmplitude / 2) < 0.01 * kAmplitude / 2, qPrintable(QString::number(rms)));
    // Yellow has offset 0 and divisor 1, so its value must be R times the gain and nothing else.
    QVERIFY(std::fabs(value - rms * kYellowGain) < 1e-9);
  }

  void carriedOverPositionStartsAtZeroAndDecays() {
    // C[N] is never extracted; it is smoothed from the value it carried over.
    Store store;
    ChannelFixture yellow;
    // 22050 is N for the default buffer size, one past the last extracted position, so the array
    // must have room for N + 1 elements.
    yellow.samples[22050] = 1000;
    yellow.Measure(kYellowChannel, store, kYellowGain);
    // The neighbour before it is 0, so 1000 is halved to 500 and its square is the whole sum. The
    // next pass starts from 500 and gives 250 squared, although the store has not changed.
    QCOMPARE(yellow.S(), 500.0 * 500.0);
    QCOMPARE(yellow.samples[22050], 500);
    yellow.Measure(kYellowChannel, store, kYellowGain);  // not a repeat: C[N] has moved on
    QCOMPARE(yellow.S(), 250.0 * 250.0);
  }

  // The fast pass (integer smoothing, memo) against the pass written step by
  // step with floating-point smoothing and double additions: arrays, sums and values the
  // same bit for bit, on a new buffer and on the unchanged passes after it.
  void fastPassIsBitIdenticalToTheLiteralOne_data() {
    QTest::addColumn<SampleOf>("sample");
    QTest::addColumn<int>("bufferBytes");
    QTest::addColumn<int>("carried");  // C[N] before the first pass
    const SampleOf &noise = kNoise, &lowest = kLowest, &swing = kSwing, &one = kMinusOne;
    const SampleOf highest = [](int) { return 32767; };
    // The index is a store position in this test, and 5000 is even, so the spike falls on one
    // channel while the other sees silence.
    const SampleOf spike = [](int i) { return i == 5000 ? -32768 : 0; };
    QTest::newRow("noise") << noise << 44100 << 0;
    QTest::newRow("all -32768") << lowest << 44100 << 0;
    QTest::newRow("all 32767") << highest << 44100 << 0;
    QTest::newRow("full swing every frame") << swing << 44100 << 0;
    QTest::newRow("one spike") << spike << 44100 << 0;
    QTest::newRow("all -1 (truncation toward zero)") << one << 44100 << 0;
    QTest::newRow("full swing, carried -32768") << swing << 44100 << -32768;
    QTest::newRow("all -32768, whole store (88200 bytes)") << lowest << 88200 << 0;
    QTest::newRow("noise, whole store, carried 32767") << noise << 88200 << 32767;
    // 1002 bytes make N = 501, so the carried value sits at index 501 and not at the usual end of
    // the array.
    QTest::newRow("noise, short buffer") << noise << 1002 << 12345;
    QTest::newRow("noise, one position") << noise << 2 << -7;
    QTest::newRow("noise, no positions") << noise << 0 << 0;
  }
  void fastPassIsBitIdenticalToTheLiteralOne() {
    QFETCH(SampleOf, sample);
    QFETCH(int, bufferBytes);
    QFETCH(int, carried);
    Store store;
    // The whole store is filled here, whatever the buffer size, so there is no silent tail after
    // the samples. The test over captures covers that tail.
    std::vector<std::uint8_t> bytes(2 * kStorePositions);
    for (int i = 0; i < kStorePositions; ++i) {
      // The shape is called with the store position, not with the frame as in Capture. The full
      // swing therefore puts -32768 on the even positions and 32767 on the odd ones.
      const auto s = static_cast<std::uint16_t>(sample(i));
      bytes[2 * i] = s & 0xff;
      bytes[2 * i + 1] = s >> 8;
    }
    CopyCapture(store, bytes.data(), static_cast<int>(bytes.size()));
    // N is derived from the byte count by halving and clamping, so that the carried value below
    // lands on the element the pass will treat as C[N].
    const int n = std::clamp(bufferBytes / 2, 0, kMaxPositions);
    for (const ChannelRow* row : {&kYellowChannel, &kBlueChannel}) {
      ChannelFixture fast, literal;
      fast.samples[n] = literal.samples[n] = carried;
      // The first pass meets new input. The later ones meet an unchanged store, but C[N] may still
      // be decaying, so they cover both the repeat and the near-repeat that must not be taken for
      // one.
      for (int pass = 0; pass < 3; ++pass) {
        const double a = fast.Measure(*row, store, kYellowGain, bufferBytes);
        const double b = literal.MeasureLiterally(*row, store, kYellowGain, bufferBytes);
        // The bits are compared because QCOMPARE on doubles accepts a small relative difference,
        // which would hide a last-digit deviation.
        QCOMPARE(std::bit_cast<std::uint64_t>(a), std::bit_cast<std::uint64_t>(b));
        QCOMPARE(std::bit_cast<std::uint64_t>(fast.S()), std::bit_cast<std::uint64_t>(literal.S()));
        QVERIFY(fast.samples == literal.samples);
      }
    }
  }

  // Both channels in one pass, and each alone, against the pass written step by step: on
  // stores as captures leave them (never-written positions hold 0, where the fast passes
  // stop stepping once a chain has decayed to 0), for the rows as they are, with their
  // store positions swapped, and with equal divisors.
  void passesOverCapturesAreBitIdenticalToTheLiteralOne_data() {
    QTest::addColumn<SampleOf>("sample");
    QTest::addColumn<int>("earlierBytes");  // a capture of noise before, 0: none
    QTest::addColumn<int>("capturedBytes");
    QTest::addColumn<int>("bufferBytes");
    QTest::addColumn<int>("carried");  // C[N] before the first pass
    const SampleOf &noise = kNoise, &lowest = kLowest, &swing = kSwing, &one = kMinusOne;
    QTest::newRow("noise") << noise << 0 << 44100 << 44100 << 0;
    QTest::newRow("all -32768, carried 32767") << lowest << 0 << 44100 << 44100 << 32767;
    QTest::newRow("full swing, carried -32768") << swing << 0 << 44100 << 44100 << -32768;
    QTest::newRow("all -1") << one << 0 << 44100 << 44100 << 0;
    // The earlier capture writes twice as many samples as the later one, so the positions after
    // the later capture's end have been written before.
    QTest::newRow("after a larger capture") << swing << 88200 << 44100 << 44100 << 0;
    // 501 samples are captured but the pass runs over the full N, so the chain decays early and
    // most of the pass lies in the silent part.
    QTest::newRow("short capture") << noise << 0 << 1002 << 44100 << 7;
    QTest::newRow("odd-sized capture") << lowest << 0 << 1001 << 44100 << 0;
    // With nothing in the store the carried -5 is the sole input, which also tries the truncation
    // of a negative value at C[N].
    QTest::newRow("nothing captured") << noise << 0 << 0 << 44100 << -5;
    QTest::newRow("fewer positions than captured") << noise << 0 << 44100 << 1002 << 3;
    QTest::newRow("no positions") << noise << 0 << 44100 << 0 << 0;
  }
  void passesOverCapturesAreBitIdenticalToTheLiteralOne() {
    QFETCH(SampleOf, sample);
    QFETCH(int, earlierBytes);
    QFETCH(int, capturedBytes);
    QFETCH(int, bufferBytes);
    QFETCH(int, carried);
    const auto bytesOf = [](const SampleOf& of, int size) {
      // The spare byte gives an odd size its last byte and keeps the vector non-empty for size 0,
      // so data() can be passed on in both cases.
      std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size) + 1);
      for (int i = 0; i < size / 2; ++i) {
        const auto s = static_cast<std::uint16_t>(of(i));
        bytes[2 * i] = s & 0xff;
        bytes[2 * i + 1] = s >> 8;
      }
      return bytes;
    };
    Store store;
    if (earlierBytes)
      CopyCapture(store, bytesOf([](int i) { return i * 7919 % 65536 - 32768; }, earlierBytes).data(),
                  earlierBytes);
    CopyCapture(store, bytesOf(sample, capturedBytes).data(), capturedBytes);
    const int n = std::clamp(bufferBytes / 2, 0, kMaxPositions);
    // The second field is the smoothing divisor; the third is taken off R times the gain, and the
    // fourth divides the result.
    const ChannelRow swappedYellow{0, 2, 0.0L, 1.0L, Readout::Millivolts};
    const ChannelRow swappedBlue{1, 4, 80.0L, 24.0L, Readout::Volts};
    const ChannelRow yellowAsBlue{0, 2, 0.0L, 1.0L, Readout::Millivolts};
    const ChannelRow blueAsYellow{1, 4, 80.0L, 24.0L, Readout::Volts};
    // The first two pairs exchange the order of the arguments. The last two give both channels the
    // same divisor, 2 with 2 and 4 with 4, so the joint pass cannot rely on one slower and one
    // faster chain.
    const std::pair<const ChannelRow*, const ChannelRow*> pairs[] = {{&kBlueChannel, &kYellowChannel},
                                                                     {&kYellowChannel, &kBlueChannel},
                                                                     {&swappedBlue, &swappedYellow},
                                                                     {&kYellowChannel, &yellowAsBlue},
                                                                     {&kBlueChannel, &blueAsYellow}};
    for (const auto& [rowA, rowB] : pairs) {
      // a and b measured together, each also alone, and each by the literal pass.
      ChannelFixture a, b, aAlone, bAlone, aLiteral, bLiteral;
      // The six fixtures must start from the same carried value, since it enters the first pass's
      // sum and through C[N] the later ones too.
      for (ChannelFixture* f : {&a, &b, &aAlone, &bAlone, &aLiteral, &bLiteral}) f->samples[n] = carried;
      for (int pass = 0; pass < 3; ++pass) {
        // The results come back in the order of the arguments, A then B. The gains go with that
        // place and not with the row, so the separate passes below have to use the same gain for
        // the same place.
        const auto [valueA, valueB] =
            MeasureChannels(store, bufferBytes, {*rowA, kBlueGain, a.samples, a.memo},
                            {*rowB, kYellowGain, b.samples, b.memo});
        const double aloneA = aAlone.Measure(*rowA, store, kBlueGain, bufferBytes);
        const double aloneB = bAlone.Measure(*rowB, store, kYellowGain, bufferBytes);
        const double literalA = aLiteral.MeasureLiterally(*rowA, store, kBlueGain, bufferBytes);
        const double literalB = bLiteral.MeasureLiterally(*rowB, store, kYellowGain, bufferBytes);
        for (const auto& [value, alone, literal] :
             {std::tuple{valueA, aloneA, literalA}, std::tuple{valueB, aloneB, literalB}}) {
          // The literal pass is the yardstick for both others, so a failure here blames the joint
          // pass and one on the next line the single-channel pass.
          QCOMPARE(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(literal));
          QCOMPARE(std::bit_cast<std::uint64_t>(alone), std::bit_cast<std::uint64_t>(literal));
        }
        for (const auto& [together, alone, literal] :
             {std::tuple{&a, &aAlone, &aLiteral}, std::tuple{&b, &bAlone, &bLiteral}}) {
          QVERIFY(together->samples == literal->samples && alone->samples == literal->samples);
          QCOMPARE(std::bit_cast<std::uint64_t>(together->S()), std::bit_cast<std::uint64_t>(literal->S()));
          QCOMPARE(std::bit_cast<std::uint64_t>(alone->S()), std::bit_cast<std::uint64_t>(literal->S()));
          // Equal memos mean that the joint and the single pass leave the same state behind. The
          // literal fixture is left out because it fills in the sum alone.
          QVERIFY(together->memo == alone->memo);
        }
      }
    }
  }

  // A channel is over range when a sample of the newest buffer reaches either end of the
  // 16-bit range; samples of the other channel or past the buffer do not count.
  void overRange_data() {
    QTest::addColumn<SampleOf>("first");   // the yellow channel's sample of each frame (left)
    QTest::addColumn<SampleOf>("second");  // the blue channel's (right)
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("blueOver");
    QTest::addColumn<bool>("yellowOver");
    const SampleOf zero = [](int) { return 0; };
    // The values alternate between -32767 and 32766, one step inside either end, so the comparison
    // must be with the exact limits and not with a rounded threshold.
    const SampleOf nearlyFull = [](int f) { return f % 2 ? 32766 : -32767; };
    QTest::newRow("silence") << zero << zero << kBufferBytes << false << false;
    QTest::newRow("one below either end") << nearlyFull << nearlyFull << kBufferBytes << false << false;
    QTest::newRow("blue reaches 32767 once")
        << zero << SampleOf([](int f) { return f == 5000 ? 32767 : 0; }) << kBufferBytes << true << false;
    // Frame 11024 is the last of 11025, so a scan that ends one frame early would miss it.
    QTest::newRow("yellow reaches -32768 in its last frame")
        << SampleOf([](int f) { return f == 11024 ? -32768 : 0; }) << zero << kBufferBytes << false << true;
    QTest::newRow("square on both") << SampleOf([](int f) { return f % 100 < 50 ? 32767 : -32768; })
                                    << SampleOf([](int f) { return f % 100 < 50 ? 32767 : -32768; })
                                    << kBufferBytes << true << true;
    // 20000 bytes hold 5000 frames of four bytes, numbers 0 to 4999. Full scale begins at frame
    // 5000, the first one outside.
    QTest::newRow("full scale past a shorter buffer")
        << SampleOf([](int f) { return f >= 5000 ? 32767 : 0; })
        << SampleOf([](int f) { return f >= 5000 ? 32767 : 0; }) << 20000 << false << false;
    QTest::newRow("no buffer") << SampleOf([](int) { return 32767; }) << zero << 0 << false << false;
  }
  void overRange() {
    QFETCH(SampleOf, first);
    QFETCH(SampleOf, second);
    QFETCH(int, bytes);
    // The store gets the full capture in every row; the byte count alone decides how much of it is
    // looked at.
    const Store store = StoreOf(first, second);
    QFETCH(bool, blueOver);
    QFETCH(bool, yellowOver);
    QCOMPARE(OverRange(kBlueChannel, store, bytes), blueOver);
    QCOMPARE(OverRange(kYellowChannel, store, bytes), yellowOver);
  }

  // When a factor may be taken from the readings of the buffers and a true value, and
  // which factor; the limits are where a reading stops being one to calibrate on.
  void inputFactor_data() {
    QTest::addColumn<double>("trueVolts");
    QTest::addColumn<std::vector<double>>("readings");  // millivolts
    QTest::addColumn<bool>("clipped");
    QTest::addColumn<int>("refusal");  // Refusal
    QTest::addColumn<double>("factor");
    const auto r = [](Refusal x) { return static_cast<int>(x); };
    const std::vector<double> steady{500, 501, 499, 500};
    // The factor is the true value over the mean reading: 750 mV / 500 mV = 1.5.
    QTest::newRow("steady") << 0.75 << steady << false << r(Refusal::None) << 1.5;
    QTest::newRow("true equals shown") << 0.5 << steady << false << r(Refusal::None) << 1.0;
    QTest::newRow("clipped") << 0.75 << steady << true << r(Refusal::Clipped) << 0.0;
    QTest::newRow("zero volts") << 0.0 << steady << false << r(Refusal::NotPositive) << 0.0;
    QTest::newRow("negative volts") << -0.5 << steady << false << r(Refusal::NotPositive) << 0.0;
    // NaN compares false with everything, so a test for "zero or less" would let it through. It
    // has to be refused by asking whether the value is positive.
    QTest::newRow("not a number") << std::nan("") << steady << false << r(Refusal::NotPositive) << 0.0;
    // 9990 / 500 = 19.98 is still taken. The rows below, with ratios of 1000 and 0.001, are
    // refused as too far off.
    QTest::newRow("just under 20 times") << 9.99 << steady << false << r(Refusal::None) << 19.98;
    QTest::newRow("1000 times off") << 500.0 << steady << false << r(Refusal::TooFarOff) << 0.0;
    QTest::newRow("1000 times under") << 0.0005 << steady << false << r(Refusal::TooFarOff) << 0.0;
    QTest::newRow("silence") << 0.5 << std::vector<double>{0, 0, 0, 0} << false << r(Refusal::TooSmall)
                             << 0.0;
    QTest::newRow("noise floor") << 0.5 << std::vector<double>{14, 14, 14, 14} << false
                                 << r(Refusal::TooSmall) << 0.0;
    QTest::newRow("no buffers") << 0.5 << std::vector<double>{} << false << r(Refusal::TooSmall) << 0.0;
    // The mean is 506.25, so the odd reading lies about 3.7 % from it and the set is refused,
    // though the other three agree exactly.
    QTest::newRow("one buffer 5 % off")
        << 0.5 << std::vector<double>{500, 500, 500, 525} << false << r(Refusal::Unsteady) << 0.0;
    // 490 and 510 are each 2 % from the mean of 500. They are 4 % apart and still accepted, so the
    // distance between the extremes is not what is held to 3 %.
    QTest::newRow("within 3 %") << 0.5 << std::vector<double>{490, 510, 500, 500} << false << r(Refusal::None)
                                << 1.0;
  }
  void inputFactor() {
    QFETCH(double, trueVolts);
    QFETCH(std::vector<double>, readings);
    QFETCH(bool, clipped);
    QFETCH(int, refusal);
    QFETCH(double, factor);
    // Starting from 0 lets the refused rows check that no factor is handed out: their expected
    // factor is 0.
    double taken = 0;
    QCOMPARE(static_cast<int>(InputFactor(trueVolts, readings, clipped, taken)), refusal);
    QCOMPARE(taken, factor);
  }

  void sourceFactorAndText() {
    double factor = 0;
    // The first argument is in volts and the second in millivolts: 350 / 175 = 2. A shown value of
    // 0 is refused as too small, which keeps it out of the division.
    QCOMPARE(SourceFactor(0.35, 175, factor), Refusal::None);
    QCOMPARE(factor, 2.0);
    QCOMPARE(SourceFactor(0.35, 0, factor), Refusal::TooSmall);
    QCOMPARE(SourceFactor(350, 175, factor), Refusal::TooFarOff);
    QCOMPARE(SourceReadoutText(349.6), std::string("0.35 V"));
    QCOMPARE(SourceReadoutText(12346), std::string("12.35 V"));
  }

  void captureCopySignExtends() {
    // Four little-endian samples. The pair 0xff, 0x7f shows that the sign comes from the high byte
    // alone: a low byte extended with its own sign would turn 32767 into -1.
    const std::uint8_t bytes[] = {0xff, 0xff, 0x00, 0x80, 0xff, 0x7f, 0x01, 0x00};
    Store store;
    CopyCapture(store, bytes, sizeof bytes);
    QCOMPARE(store.values[0], -1);
    QCOMPARE(store.values[1], -32768);
    QCOMPARE(store.values[2], 32767);
    QCOMPARE(store.values[3], 1);
    QCOMPARE(store.values[4], 0);
  }

  void captureCopyOfOddAndOversizedBuffers() {
    Store store;
    // Both bytes of a sample are 0x11, so the value is 0x1111 in either byte order and this test
    // depends on nothing but the sizes.
    std::vector<std::uint8_t> bytes(200001, 0x11);
    CopyCapture(store, bytes.data(), 7);  // 3 samples, the odd byte is left
    QCOMPARE(store.values[2], 0x1111);
    QCOMPARE(store.values[3], 0);
    // More than fits: the store is filled to its end and never written past it (the
    // address sanitizer build checks the "past").
    CopyCapture(store, bytes.data(), static_cast<int>(bytes.size()));
    QCOMPARE(store.values[kStorePositions - 1], 0x1111);
    // A negative size must copy nothing. Converted to an unsigned count it would be enormous, so
    // it has to be caught before the copy.
    CopyCapture(store, bytes.data(), -4);
    QCOMPARE(store.values[0], 0x1111);
  }

  void positionsStayWithinTheStore_data() {
    QTest::addColumn<int>("bufferBytes");
    QTest::addColumn<double>("expectedS");
    QTest::newRow("configured") << 44100 << 11024333214.0;
    // Half of one byte is 0 positions in integer arithmetic, the same as an empty buffer.
    QTest::newRow("one byte") << 1 << 0.0;
    // The count is clamped to what the store allows. S stays that of the configured size because
    // the chain has decayed to 0 long before and further positions add nothing.
    QTest::newRow("oversized") << 400000 << 11024333214.0;
    QTest::newRow("zero") << 0 << 0.0;
    QTest::newRow("negative") << -10 << 0.0;
  }
  void positionsStayWithinTheStore() {
    QFETCH(int, bufferBytes);
    QFETCH(double, expectedS);
    const Store store = StoreOf([](int) { return 1000; }, [](int) { return 1000; });
    ChannelFixture yellow;
    const double value = yellow.Measure(kYellowChannel, store, kYellowGain, bufferBytes);
    QCOMPARE(yellow.S(), expectedS);
    // With no positions the mean would be 0 / 0, which is NaN, so the finite check covers the rows
    // for one byte, zero and negative sizes.
    QVERIFY(std::isfinite(value) && value >= 0);
  }
};

// The tests call plain functions and need no event loop, so this main creates no application
// object.
QTEST_APPLESS_MAIN(MeasureTest)
#include "test_measure.moc"
