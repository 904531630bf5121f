// The spectrum window over a feed that hands in Live blocks of signals computed here: the
// peak and distortion it shows are measure::Analyser's on the same samples, whatever the
// blocks' length; levels in dBV, dBu and dBFS under the blocks' factors; the averaging and
// peak hold chosen in the window; the CSV is the analysis; no data shows no spectrum; the
// live blocks are asked for while the window shows; the menu opens it. With KAVOLT_SHOTS
// set to a folder the pictures of a square wave's and a clipped sine's spectrum are saved.
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <numbers>

#include "audioio/InProcessDevice.h"
#include "common/Numeric.h"
#include "generator/HeldSignal.h"
#include "generator/Waveform.h"
#include "instrument/Reading.h"
#include "measure/Sweep.h"
#include "tests/QuietFeed.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/SpectrumWindow.h"
#include "vcl/ScreenReaderEvents.h"
#include "vcl/TMenu.h"

namespace {

using instrument::Row;
constexpr int kRate = 44100;
constexpr double kPi = std::numbers::pi;

// Sample counts of channel 0 (yellow) or 1 (blue) at frame n.
using Signal = std::function<double(long long n, int channel)>;

Signal Tone(double hz, double peak, double h2 = 0, double h3 = 0, double bluePeak = -1) {
  return [=](long long n, int channel) {
    const double x = 2 * kPi * hz * static_cast<double>(n) / kRate;
    const double p = channel == 1 && bluePeak >= 0 ? bluePeak : peak;
    return p * (std::sin(x) + h2 * std::sin(2 * x + 0.2) + h3 * std::sin(3 * x + 0.4));
  };
}

std::int16_t Count(double value) {
  return static_cast<std::int16_t>(std::clamp(std::nearbyint(value), -32768.0, 32767.0));
}

// Live blocks of a signal, the frames counted from the first one sent; a live reading
// with every 0.25 s of them, as the engine sends its buffers.
class LiveFeed : public testfeed::QuietFeed {
 public:
  int SliderAmplitude() const override { return 4000; }
  void WantLive(bool want) override { wanted += want ? 1 : -1; }

  void Send(const Signal& signal, long long frames, int blockFrames,
            const instrument::Factors& factors = {}) {
    for (long long done = 0; done < frames; done += blockFrames) {
      const int count = static_cast<int>(std::min<long long>(blockFrames, frames - done));
      block.resize(2 * static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i)
        for (int c = 0; c < 2; ++c) block[2 * i + c] = Count(signal(sent + i, c));
      sent += count;
      emit Live({block, kRate, factors, false});
      if ((sent / 11025) != ((sent - count) / 11025)) emit Buffer(Reading(true));
    }
  }
  void Stop() { emit Buffer(Reading(false)); }
  static instrument::Reading Reading(bool live) {
    instrument::Reading r;
    r.live = live;
    r.captureDevice = "test_capture";
    return r;
  }

  long long sent = 0;
  int wanted = 0;
  std::vector<std::int16_t> block;
};

// The analysis of the `points` frames of a channel before frame `end`, as sent.
std::unique_ptr<measure::Analyser> Reference(const Signal& signal, int channel, long long end, int points,
                                             measure::SpectrumWindow window) {
  auto analyser = std::make_unique<measure::Analyser>(points, window, kRate);
  std::vector<float> block(points);
  for (int i = 0; i < points; ++i) block[i] = Count(signal(end - points + i, channel));
  analyser->Add(block);
  return analyser;
}

QString Decimals(double value, int decimals) {
  return QString::fromStdString(kavolt::CsvNumber(value, 1, decimals));
}

// The number after `before` in a readout.
double NumberAfter(const QString& text, const QString& before) {
  const auto m = QRegularExpression(QRegularExpression::escape(before) + "(-?\\d+\\.\\d+)").match(text);
  return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

}  // namespace

class SpectrumWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { audioio::InProcessDevice::Install(); }

  // The window's figures are the analysis of the newest frames, in 10 ms or 0.25 s blocks.
  void figuresAreTheAnalysis_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("h2");
    QTest::addColumn<double>("h3");
    QTest::addColumn<int>("window");  // index in the window's list
    QTest::addColumn<int>("blockFrames");
    QTest::addColumn<double>("thdPercent");  // the signal's own; < 0: not checked
    const double thd = 100 * std::sqrt(0.01 * 0.01 + 0.005 * 0.005);
    QTest::newRow("1 kHz, 1 % + 0.5 %, 10 ms blocks")
        << 1000.0 << 10000.0 << 0.01 << 0.005 << 1 << 441 << thd;
    QTest::newRow("1 kHz, 1 % + 0.5 %, 0.25 s blocks")
        << 1000.0 << 10000.0 << 0.01 << 0.005 << 1 << 11025 << thd;
    QTest::newRow("997 Hz at -1 dBFS, Hann, 20 ms")
        << 997.0 << 32768 * std::pow(10, -1 / 20.0) << 0.0 << 0.0 << 0 << 882 << -1.0;
    QTest::newRow("1234.5 Hz, flat-top, 13 ms") << 1234.5 << 20000.0 << 0.0 << 0.0 << 2 << 573 << -1.0;
  }
  void figuresAreTheAnalysis() {
    QFETCH(double, hz);
    QFETCH(double, peak);
    QFETCH(double, h2);
    QFETCH(double, h3);
    QFETCH(int, window);
    QFETCH(int, blockFrames);
    QFETCH(double, thdPercent);
    LiveFeed feed;
    ui::SpectrumWindow w(feed);
    w.window->setCurrentIndex(window);
    w.show();
    const Signal signal = Tone(hz, peak, h2, h3, peak / 4);
    feed.Send(signal, 2 * kRate, blockFrames);
    QVERIFY(w.Spectrum().HasSpectrum());
    // Ten updates a second from blocks shorter than a tenth (one per block from longer ones).
    if (blockFrames <= kRate / 10)
      QVERIFY2(std::abs(w.Spectrum().Updates() - (2 * kRate - 16384) / (kRate / 10.0)) <= 1.5,
               qPrintable(QString::number(w.Spectrum().Updates())));
    for (const Row row : {Row::Yellow, Row::Blue}) {
      const int channel = instrument::Entry(row).channel->firstPosition;
      const auto reference =
          Reference(signal, channel, w.Spectrum().AnalysedEnd(), 16384, measure::kSpectrumWindows[window]);
      const measure::Distortion d = reference->Distortions();
      QVERIFY(d.valid);
      const QString shown = w.distortions[row]->text();
      QCOMPARE(NumberAfter(shown, "základní "), Decimals(d.fundamental.frequencyHz, 3).toDouble());
      QCOMPARE(NumberAfter(shown, "THD "), Decimals(100 * d.thd, 4).toDouble());
      QCOMPARE(NumberAfter(shown, "THD+N "), Decimals(100 * d.thdN, 4).toDouble());
      QCOMPARE(NumberAfter(shown, "SINAD "), Decimals(d.sinadDb, 2).toDouble());
      const double volts = instrument::SampleVoltsPerCount(row, {});
      // no noise figure where the harmonics are all there is
      const double noise = measure::DbV(std::sqrt(d.noisePerHz) * volts);
      QVERIFY2(shown.contains("šum " + (std::isfinite(noise) ? Decimals(noise, 1) : "-") + " dBV/√Hz"),
               qPrintable(shown));
      const QString peakShown = w.peaks[row]->text();
      QCOMPARE(NumberAfter(peakShown, "špička "), Decimals(d.fundamental.frequencyHz, 3).toDouble());
      QCOMPARE(NumberAfter(peakShown, "Hz, "),
               Decimals(measure::DbV(d.fundamental.rmsCounts * volts), 2).toDouble());
      // and what the signal is
      QVERIFY2(std::abs(NumberAfter(peakShown, "špička ") - hz) < 0.01, qPrintable(peakShown));
      if (thdPercent >= 0)
        QVERIFY2(std::abs(NumberAfter(shown, "THD ") - thdPercent) <= 0.005, qPrintable(shown));
    }
  }

  // A sine of known peak in each unit, uncalibrated (both channels on the yellow row's
  // scale) and with the yellow row's factor; flat-top reads its level wherever it falls.
  void levelUnits_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<double>("factor");  // the yellow row's; 0: none
    QTest::addColumn<double>("yellowDb");
    QTest::addColumn<double>("blueDb");
    const double peak = 16384, bluePeak = 1638.4;
    const double volts = std::numbers::sqrt2 *
                         measure::MillivoltsPerPeak(measure::kYellowChannel, instrument::kYellowGain) / 1000;
    const double dbv = 20 * std::log10(peak / std::numbers::sqrt2 * volts);
    const double dbu = 20 * std::log10(1 / std::sqrt(0.6));  // dBu over dBV
    QTest::newRow("dBFS") << 2 << 0.0 << 20 * std::log10(peak / 32768) << 20 * std::log10(bluePeak / 32768);
    QTest::newRow("dBFS, calibrated")
        << 2 << 2.0 << 20 * std::log10(peak / 32768) << 20 * std::log10(bluePeak / 32768);
    QTest::newRow("dBV") << 0 << 0.0 << dbv << dbv - 20;
    QTest::newRow("dBV, yellow factor 2") << 0 << 2.0 << dbv + 20 * std::log10(2.0) << dbv - 20;
    QTest::newRow("dBu") << 1 << 0.0 << dbv + dbu << dbv + dbu - 20;
  }
  void levelUnits() {
    QFETCH(int, unit);
    QFETCH(double, factor);
    QFETCH(double, yellowDb);
    QFETCH(double, blueDb);
    LiveFeed feed;
    ui::SpectrumWindow w(feed);
    w.window->setCurrentIndex(2);
    w.unit->setCurrentIndex(unit);
    w.show();
    instrument::Factors factors{};
    if (factor > 0) factors[Row::Yellow] = factor;
    feed.Send(Tone(1013.7, 16384, 0, 0, 1638.4), kRate, 441, factors);
    const QString suffix = " " + w.unit->currentText();
    QVERIFY(w.peaks[Row::Yellow]->text().endsWith(suffix));
    QVERIFY2(std::abs(NumberAfter(w.peaks[Row::Yellow]->text(), "Hz, ") - yellowDb) < 0.02,
             qPrintable(w.peaks[Row::Yellow]->text() + " " + QString::number(yellowDb)));
    QVERIFY2(std::abs(NumberAfter(w.peaks[Row::Blue]->text(), "Hz, ") - blueDb) < 0.02,
             qPrintable(w.peaks[Row::Blue]->text() + " " + QString::number(blueDb)));
    QCOMPARE(w.Caption().contains("; kalibrováno"), factor > 0);
  }

  // A loud tone, then one 20 dB quieter from an update's end on: what the chosen
  // averaging shows at the tone's bin after two updates, and the peak hold's level.
  // 4096 points come from each 4410 frames alone, so no block holds both tones.
  void averagingAndPeakHold_data() {
    QTest::addColumn<int>("averaging");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("db");  // after two quiet updates, against the loud tone
    QTest::newRow("none") << 0 << 8 << -20.0;
    QTest::newRow("exponential, N = 4") << 1 << 4 << 10 * std::log10(0.5625 + 0.01 * (1 - 0.5625));
    QTest::newRow("mean of 4") << 2 << 4 << 10 * std::log10((2 + 2 * 0.01) / 4);
  }
  void averagingAndPeakHold() {
    QFETCH(int, averaging);
    QFETCH(int, count);
    QFETCH(double, db);
    LiveFeed feed;
    ui::SpectrumWindow w(feed);
    w.points->setCurrentIndex(0);
    w.averaging->setCurrentIndex(averaging);
    w.count->setValue(count);
    w.peakHold->setChecked(true);
    w.show();
    QCOMPARE(w.count->isEnabled(), averaging != 0);
    QCOMPARE(w.Spectrum().Settings().points, 4096);
    feed.Send(Tone(1000, 20000), 10 * 4410, 441);
    const measure::Analyser& a = *w.Spectrum().Analysis(Row::Yellow);
    const int k = a.Peak()->bin;
    const double loud = a.Level(k);
    QCOMPARE(feed.sent, w.Spectrum().AnalysedEnd());
    const long long before = w.Spectrum().Updates();
    feed.Send(Tone(1000, 2000), 2 * 4410, 441);
    QCOMPARE(w.Spectrum().Updates(), before + 2);
    QVERIFY2(std::abs(10 * std::log10(a.Level(k) / loud) - db) < 0.01,
             qPrintable(QString::number(10 * std::log10(a.Level(k) / loud))));
    QVERIFY(std::abs(10 * std::log10(a.HeldLevel(k) / loud)) < 0.01);
    // each channel's trace and its held peaks
    QCOMPARE(w.plot->Traces().size(), std::size_t(4));
    w.plot->SetCursorHz(a.BinFrequency(k));
    QVERIFY2(w.cursor->text().contains(" (špička "), qPrintable(w.cursor->text()));
    w.reset->click();
    QVERIFY(!w.Spectrum().HasSpectrum() && a.HeldLevel(k) == 0);
    QVERIFY(w.plot->Traces().empty());
  }

  // The CSV holds the analysis of the newest frames, as --spectrum writes it.
  void csvIsTheAnalysis() {
    LiveFeed feed;
    ui::SpectrumWindow w(feed);
    w.window->setCurrentIndex(2);
    w.points->setCurrentIndex(0);
    QTemporaryDir dir;
    w.show();
    QVERIFY(!w.SaveCsv(dir.filePath("none.csv")));  // nothing to save yet
    const Signal signal = Tone(2000, 8000, 0, 0, 800);
    feed.Send(signal, kRate, 882);
    const auto yellow =
        Reference(signal, 0, w.Spectrum().AnalysedEnd(), 4096, measure::SpectrumWindow::FlatTop);
    const auto blue =
        Reference(signal, 1, w.Spectrum().AnalysedEnd(), 4096, measure::SpectrumWindow::FlatTop);
    const double volts = instrument::SampleVoltsPerCount(Row::Yellow, {});
    const measure::SpectrumColumn columns[] = {{"yellow", yellow.get(), volts}, {"blue", blue.get(), volts}};
    QVERIFY(w.SaveCsv(dir.filePath("s.csv")));
    QFile file(dir.filePath("s.csv"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(file.readAll());
    QCOMPARE(csv, QString::fromStdString(measure::SpectrumCsv(columns)));
    const QStringList lines = csv.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2 + 4096 / 2);
    QCOMPARE(lines[0], QString("frequency_Hz,yellow_dBV,blue_dBV"));
    // The tone's bin reads its level (flat-top), 20 dB apart.
    const QStringList at = lines[1 + yellow->Peak()->bin].split(',');
    const double dbv = 20 * std::log10(8000 / std::numbers::sqrt2 * volts);
    QVERIFY2(std::abs(at[1].toDouble() - dbv) < 0.05, qPrintable(lines[1 + yellow->Peak()->bin]));
    QVERIFY(std::abs(at[1].toDouble() - at[2].toDouble() - 20) < 0.05);
  }

  // No data: no spectrum, no readout, no CSV, and the message; the spectrum comes back
  // with the data, from new frames only.
  void noDataShowsNoSpectrum() {
    LiveFeed feed;
    ui::SpectrumWindow w(feed);
    w.points->setCurrentIndex(0);
    w.show();
    QCOMPARE(w.plot->Message(), QString("čekám na data…"));
    feed.Send(Tone(1000, 8000), kRate / 2, 441);
    QVERIFY(w.Spectrum().HasSpectrum() && !w.plot->Traces().empty());
    feed.Stop();
    QVERIFY(!w.Spectrum().HasSpectrum());
    QVERIFY(w.plot->Traces().empty());
    QCOMPARE(w.plot->Message(), QString("žádná data\nvstup nedodává zvuk"));
    QCOMPARE(w.status->text(), QString("žádná data: vstup nedodává zvuk"));
    QCOMPARE(w.peaks[Row::Yellow]->text(), QString("žlutý: bez spektra"));
    QCOMPARE(w.distortions[Row::Blue]->text(), QString("modrý: zkreslení bez spektra"));
    QVERIFY(w.cursor->text().endsWith("bez spektra"));
    QTemporaryDir dir;
    QVERIFY(!w.SaveCsv(dir.filePath("s.csv")));
    feed.Send(Tone(1000, 8000), 4000, 441);  // fewer than the FFT's 4096 new frames
    QVERIFY(!w.Spectrum().HasSpectrum());
    QCOMPARE(w.status->text(), QString());
    feed.Send(Tone(1000, 8000), 4410, 441);
    QVERIFY(w.Spectrum().HasSpectrum());
    QVERIFY(w.peaks[Row::Yellow]->text().startsWith("žlutý: největší špička 1000."));
  }

  // "návod" > "spektrum…" opens the window; it wants live blocks while shown, and gives
  // them up when hidden or closed. Its controls are named, the cursor moves by keyboard.
  void openedAndKeyboard() {
    {
      TForm1 form;
      QStringList captions;
      for (const auto& item : form.nvod1->Items()) captions << item->Caption();
      QVERIFY(captions.contains("spektrum…"));
      form.spektrum1->Click();
      QVERIFY(form.findChild<ui::SpectrumWindow*>());
    }
    LiveFeed feed;
    {
      ui::SpectrumWindow w(feed);
      QCOMPARE(feed.wanted, 0);
      w.show();
      QCOMPARE(feed.wanted, 1);
      w.hide();
      QCOMPARE(feed.wanted, 0);
      w.show();
      for (QWidget* control :
           std::initializer_list<QWidget*>{w.points, w.window, w.unit, w.axis, w.averaging, w.count})
        QVERIFY(!QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty());
      // a combo box is named by its choice, and labelled by its label
      QStringList labels;
      for (const auto& [label, relation] :
           QAccessible::queryAccessibleInterface(w.points)->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
      QVERIFY2(labels.contains("délka FFT"), qPrintable(labels.join('|')));
      feed.Send(Tone(1000, 8000), kRate / 2, 441);
      w.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&w));
      w.plot->setFocus();
      w.plot->SetCursorHz(1000);
      const QString at = w.cursor->text();
      QTest::keyClick(w.plot, Qt::Key_Right, Qt::ShiftModifier);
      QVERIFY(w.plot->CursorHz() > 1000);
      QVERIFY(w.cursor->text() != at);
      QVERIFY(w.cursor->text().contains("žlutý ") && w.cursor->text().contains("modrý "));
      QTest::keyClick(w.plot, Qt::Key_Home);
      QCOMPARE(w.plot->CursorHz(), 10.0);
      QVERIFY(w.peaks[Row::Yellow]->focusPolicy() & Qt::TabFocus);
    }
    QCOMPARE(feed.wanted, 0);  // closed while shown
  }

  // The spectra of a square wave (odd harmonics at 1/k) and of a sine clipped at half its
  // peak, as pictures; their figures as the analysis says.
  void pictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("thdPercent");
    QTest::newRow("square") << "spectrum-square.png"
                            << 100 * std::sqrt(1 / 9.0 + 1 / 25.0 + 1 / 49.0 + 1 / 81.0);
    QTest::newRow("clipped sine") << "spectrum-clipped-sine.png" << -1.0;
  }
  void pictures() {
    QFETCH(QString, name);
    QFETCH(double, thdPercent);
    LiveFeed feed;
    ui::SpectrumWindow w(feed);
    w.peakHold->setChecked(true);
    w.averaging->setCurrentIndex(1);
    w.resize(1100, 720);
    w.show();
    const Signal square = [](long long n, int channel) {
      double s = 0;
      for (int k = 1; k * 1000 < kRate / 2; k += 2) s += std::sin(2 * kPi * k * 1000.0 * n / kRate) / k;
      return (channel ? 4000 : 16000) * 4 / kPi * s;
    };
    const Signal clipped = [](long long n, int channel) {
      const double s = 20000 * std::sin(2 * kPi * 1000.0 * n / kRate);
      return (channel ? 0.25 : 1.0) * std::clamp(s, -10000.0, 10000.0);
    };
    feed.Send(thdPercent > 0 ? square : clipped, 2 * kRate, 441);
    const QString shown = w.distortions[Row::Yellow]->text();
    if (thdPercent > 0)
      QVERIFY2(std::abs(NumberAfter(shown, "THD ") - thdPercent) < 0.05, qPrintable(shown));
    else
      QVERIFY2(NumberAfter(shown, "THD ") > 10, qPrintable(shown));
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("KAVOLT_SHOTS");
    const QString path = (shots.isEmpty() ? dir.path() : shots) + "/" + name;
    QVERIFY(w.SavePng(path));
    const QImage png(path);
    QCOMPARE(png.size(), ui::SpectrumWindow::kPictureSize);
    if (!shots.isEmpty()) QVERIFY(w.grab().save(shots + "/window-" + name));
  }
};

KAVOLT_TEST_MAIN(SpectrumWindowTest)
#include "test_spectrum_window.moc"
