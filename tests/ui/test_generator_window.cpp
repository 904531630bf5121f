// The generator window over a feed of the test's own: it holds the generator while open
// and gives it back when closed; the volts typed become the counts the source row's
// relation says, with and without a source factor, and the source row then shows the RMS
// that plays; the slider and the typed frequency agree; from the main window's menu it
// plays at the device's rate, and closing it gives the sliders' sine back as it was. With
// KAVOLT_SHOTS set to a folder the window is saved as generator.png.
#include <QAccessible>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <cmath>
#include <numbers>

#include "audioio/InProcessDevice.h"
#include "generator/Waveform.h"
#include "instrument/Reading.h"
#include "tests/QuietFeed.h"
#include "tests/TestMain.h"
#include "tools/Feed.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/GeneratorWindow.h"

namespace {

using generator::Waveform;

// Keeps what the window holds the generator at; its source factor is the test's.
class HoldingFeed : public testfeed::QuietFeed {
 public:
  int SliderAmplitude() const override { return 4000; }
  void SetGenerator(int, int) override { ++holds; }
  void HoldSignal(int amplitude, int frequencyHz,
                  std::unique_ptr<const generator::HeldSignal> signal) override {
    ++holds;
    this->amplitude = amplitude;
    frequency = frequencyHz;
    held.reset(dynamic_cast<const generator::HeldWaveform*>(signal.release()));
  }
  void RestoreGenerator() override {
    ++restores;
    held.reset();
  }
  tools::Capture LastCapture() const override {
    tools::Capture capture;
    capture.factors[instrument::Row::Source] = sourceFactor;
    return capture;
  }
  std::optional<double> sourceFactor;
  std::unique_ptr<const generator::HeldWaveform> held;
  int amplitude = 0, frequency = 0, holds = 0, restores = 0;
};

constexpr int kRate = audioio::TAudioIO::kAssumedDeviceRate;

}  // namespace

class GeneratorWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { audioio::InProcessDevice::Install(); }

  // Held from the opening on, at the sliders' sine's RMS; given back once on closing.
  void holdsWhileOpen() {
    HoldingFeed feed;
    {
      ui::GeneratorWindow window(feed);
      QCOMPARE(feed.holds, 1);
      QVERIFY(feed.held);
      QCOMPARE(feed.held->Shape(), Waveform::Sine);
      QCOMPARE(feed.frequency, 1000);
      // What played (the sliders' 4000) as an RMS voltage: the same sine, to the millivolt
      // typed (one millivolt RMS is a peak of 17 counts).
      QVERIFY2(std::abs(feed.amplitude - 4000) <= 17, qPrintable(QString::number(feed.amplitude)));
      window.waveform->setCurrentIndex(1);
      QCOMPARE(feed.held->Shape(), Waveform::Square);
      window.close();
      QCOMPARE(feed.restores, 1);
      QVERIFY(!feed.held);
    }
    QCOMPARE(feed.restores, 1);            // closed already: not given back twice
    { ui::GeneratorWindow window(feed); }  // destroyed without closing (the main window's end)
    QCOMPARE(feed.restores, 2);
  }

  // The volts at the output through the source row's relation: without a factor
  // SetVoltage's, a / 7 * 0.24 * 1.7 mV RMS for a sine of peak a, so 1 V RMS is a peak
  // of 17156.9 counts; a factor of 1.25 makes each count 1.25 times the volts. The source
  // row then reads the RMS that plays.
  void voltsBecomeCounts_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("peak");
    QTest::addColumn<double>("volts");
    QTest::addColumn<double>("factor");  // 0: none stored
    QTest::addColumn<double>("peakCounts");
    const double perVolt = 1000 / (0.24 * 1.7 / 7);  // sine peak counts per volt RMS
    QTest::newRow("sine 1 V RMS") << int(Waveform::Sine) << false << 1.0 << 0.0 << perVolt;
    QTest::newRow("sine 1 V RMS, factor 1.25")
        << int(Waveform::Sine) << false << 1.0 << 1.25 << perVolt / 1.25;
    QTest::newRow("sine 1 V peak") << int(Waveform::Sine) << true << 1.0 << 0.0
                                   << perVolt / std::numbers::sqrt2;
    QTest::newRow("sine 0.5 V peak, factor 0.8")
        << int(Waveform::Sine) << true << 0.5 << 0.8 << perVolt / std::numbers::sqrt2 / 2 / 0.8;
    QTest::newRow("square 0.7 V RMS") << int(Waveform::Square) << false << 0.7 << 0.0 << -1.0;
    QTest::newRow("triangle 1.2 V peak, factor 1.1")
        << int(Waveform::Triangle) << true << 1.2 << 1.1 << 1.2 * perVolt / std::numbers::sqrt2 / 1.1;
    QTest::newRow("pink noise 0.3 V RMS") << int(Waveform::PinkNoise) << false << 0.3 << 0.0 << -1.0;
  }
  void voltsBecomeCounts() {
    QFETCH(int, shape);
    QFETCH(bool, peak);
    QFETCH(double, volts);
    QFETCH(double, factor);
    QFETCH(double, peakCounts);  // -1: not a round figure (set by the RMS)
    HoldingFeed feed;
    if (factor > 0) feed.sourceFactor = factor;
    ui::GeneratorWindow window(feed);
    window.waveform->setCurrentIndex(shape);
    window.levelKind->setCurrentIndex(peak ? 1 : 0);
    window.level->setValue(volts);
    QVERIFY(feed.held);
    const double mvPerCount = (0.24 * 1.7 / 7) * std::numbers::sqrt2 * (factor > 0 ? factor : 1);
    const double set = peak ? feed.held->Peak(kRate) : feed.held->Rms(kRate);
    QVERIFY2(std::abs(set * mvPerCount - volts * 1000) < 1e-6, qPrintable(QString::number(set * mvPerCount)));
    if (peakCounts > 0)
      QVERIFY2(std::abs(feed.held->Peak(kRate) - peakCounts) < 1e-6,
               qPrintable(QString::number(feed.held->Peak(kRate))));
    // The source row: the sine of the held RMS, under the same factor.
    const std::optional<double> f = factor > 0 ? std::optional(factor) : std::nullopt;
    const double shown = instrument::SourceReading(feed.amplitude, f).meterMv;
    QVERIFY2(std::abs(shown - feed.held->Rms(kRate) * mvPerCount) <= mvPerCount,
             qPrintable(QString::number(shown)));
    QVERIFY2(window.playing->text().contains(factor > 0 ? "podle kalibrace" : "bez kalibrace"),
             qPrintable(window.playing->text()));
  }

  // A factor stored while the window is open: the same volts, other counts.
  void factorStoredWhileOpen() {
    HoldingFeed feed;
    ui::GeneratorWindow window(feed);
    window.level->setValue(1.0);
    const double before = feed.held->Rms(kRate);
    feed.sourceFactor = 2.0;
    emit feed.Buffer(instrument::Reading{});
    QCOMPARE(window.level->value(), 1.0);
    QVERIFY(std::abs(feed.held->Rms(kRate) - before / 2) < 1e-6);
  }

  // More than the output's full scale plays at full scale, and says so.
  void levelBeyondFullScale() {
    HoldingFeed feed;
    ui::GeneratorWindow window(feed);
    window.waveform->setCurrentIndex(int(Waveform::Square));
    window.levelKind->setCurrentIndex(0);  // RMS
    window.level->setValue(window.level->maximum());
    QVERIFY(feed.held->Peak(kRate) <= 32767);
    QVERIFY2(window.playing->text().contains("omezeno"), qPrintable(window.playing->text()));
  }

  // The slider and the typed frequency: each follows the other, on the logarithmic scale.
  void sliderAndTypedAgree_data() {
    QTest::addColumn<int>("hz");
    for (int hz : {1, 2, 10, 50, 440, 1000, 9999, 20000}) QTest::addRow("%d Hz", hz) << hz;
  }
  void sliderAndTypedAgree() {
    QFETCH(int, hz);
    HoldingFeed feed;
    ui::GeneratorWindow window(feed);
    window.frequency->setValue(hz);
    QCOMPARE(feed.frequency, hz);
    const int position = window.slider->value();
    QCOMPARE(position, ui::GeneratorWindow::SliderPosition(hz));
    // One step of the slider is 20000^(1/1000), about 1 %: the position nearest the frequency.
    const double step = std::pow(20000.0, 1.0 / ui::GeneratorWindow::kSliderSteps);
    QVERIFY(std::abs(std::log(ui::GeneratorWindow::SliderFrequency(position) / double(hz))) <=
            std::log(step) / 2 + 0.5 / hz);
    QCOMPARE(window.frequency->value(), hz);  // not moved back by the slider
    window.slider->setValue(position + 1);
    QCOMPARE(window.frequency->value(), ui::GeneratorWindow::SliderFrequency(position + 1));
    QCOMPARE(feed.frequency, window.frequency->value());
    QCOMPARE(window.slider->accessibleDescription(), QString("%1 Hz").arg(window.frequency->value()));
  }

  // From the main window's menu: held at the device's rate, the source row shows the held
  // RMS; closed, the sliders' sine plays again at its own rate and the row shows it again.
  void fromTheMenuAndBack() {
    TForm1 form;
    const QString sliders = form.Panel10->Caption();
    QVERIFY(form.genertor1);
    QCOMPARE(form.genertor1->Caption(), QString("generátor…"));
    form.genertor1->Click();
    auto* window = form.findChild<ui::GeneratorWindow*>();
    QVERIFY(window);
    window->level->setValue(1.0);
    QVERIFY(form.Engine->Held());
    QCOMPARE(form.Engine->Amplitude(), 17157);
    QCOMPARE(form.Engine->Frequency(), 1000);
    QCOMPARE(form.Engine->Out().FrameRate(), audioio::TAudioIO::kAssumedDeviceRate);
    QCOMPARE(form.Panel10->Caption(),
             QString::fromStdString(instrument::SourceReading(17157, std::nullopt).text));
    QCOMPARE(form.Panel5->Caption(), QString("1000 Hz"));
    window->close();
    QVERIFY(!form.Engine->Held());
    QCOMPARE(form.Engine->Amplitude(), form.TrackBar1->Position());
    QCOMPARE(form.Engine->Frequency(), form.TrackBar2->Position());
    QCOMPARE(form.Engine->Out().FrameRate(), instrument::Instrument::kSliderFrameRate);
    QCOMPARE(form.Panel10->Caption(), sliders);
    QCOMPARE(form.Panel5->Caption(), QString("%1 Hz").arg(form.TrackBar2->Position()));
  }

  // Every control is reached by Tab and has a name a screen reader says.
  void keyboardAndNames() {
    HoldingFeed feed;
    ui::GeneratorWindow window(feed);
    const QList<QWidget*> controls = {window.waveform, window.frequency, window.slider,
                                      window.level,    window.levelKind, window.playing};
    for (QWidget* control : controls) {
      QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(control->objectName()));
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
      QVERIFY(a);
      QVERIFY2(!a->text(QAccessible::Name).isEmpty(), qPrintable(control->objectName()));
    }
    QCOMPARE(window.windowTitle(), QString("generátor"));
    if (const QString shots = qEnvironmentVariable("KAVOLT_SHOTS"); !shots.isEmpty()) {
      window.waveform->setCurrentIndex(int(Waveform::Square));
      window.show();
      QCoreApplication::processEvents();
      QVERIFY(window.grab().save(shots + "/generator.png"));
    }
  }
};

KAVOLT_TEST_MAIN(GeneratorWindowTest)
#include "test_generator_window.moc"
