// The spectrum window in the program's own main window on the test sound server: signals
// computed here, played into the injection sink and captured from its monitor, reach the
// window through the engine's live blocks; its readouts meet the analysis's accuracy
// (THD, a peak's frequency, the flat-top's level half a bin off).
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <numbers>
#include <vector>

#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/SpectrumWindow.h"
#include "vcl/TMenu.h"

namespace {

constexpr int kRate = 44100;

double NumberAfter(const QString& text, const QString& before) {
  const auto m = QRegularExpression(QRegularExpression::escape(before) + "(-?\\d+\\.\\d+)").match(text);
  return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

}  // namespace

class TestSpectrumWindowRun : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    KAVOLT_REQUIRE_SOUND_SERVER();
    qputenv("PULSE_SOURCE", "kavolt_inject_in");
  }

  void injected_data() {
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("peak");
    QTest::addColumn<double>("h2");
    QTest::addColumn<double>("h3");
    QTest::addColumn<int>("window");         // the window's list: Hann, Blackman-Harris, flat-top
    QTest::addColumn<double>("thdPercent");  // < 0: not checked
    QTest::newRow("1 kHz with 1 % and 0.5 %, Blackman-Harris")
        << 1000.0 << 10000.0 << 0.01 << 0.005 << 1 << 100 * std::sqrt(0.01 * 0.01 + 0.005 * 0.005);
    QTest::newRow("half a bin off, flat-top") << 371.5 * kRate / 16384 << 20000.0 << 0.0 << 0.0 << 2 << -1.0;
  }
  void injected() {
    QFETCH(double, frequency);
    QFETCH(double, peak);
    QFETCH(double, h2);
    QFETCH(double, h3);
    QFETCH(int, window);
    QFETCH(double, thdPercent);
    testsound::Injection player(testsound::ToneWithHarmonics(frequency, peak, h2, h3, 20));
    QVERIFY(player.ok());
    {
      TForm1 form;
      form.spektrum1->Click();
      auto* w = form.findChild<ui::SpectrumWindow*>();
      QVERIFY(w);
      w->window->setCurrentIndex(window);
      w->unit->setCurrentIndex(2);  // dBFS: the level against the card's full scale
      // The tone has come (a peak at its frequency), then a few updates more.
      long long from = -1;
      QVERIFY2(
          testsound::WaitFor(
              [&] {
                if (from < 0 && std::abs(NumberAfter(w->peaks[instrument::Row::Yellow]->text(), "špička ") -
                                         frequency) < 0.5)
                  from = w->Spectrum().Updates();
                return from >= 0 && w->Spectrum().Updates() >= from + 4;
              },
              15000),
          qPrintable(w->peaks[instrument::Row::Yellow]->text()));
      for (const instrument::Row row : {instrument::Row::Yellow, instrument::Row::Blue}) {
        const QString shown = w->peaks[row]->text(), distortion = w->distortions[row]->text();
        qInfo("%s | %s", qPrintable(shown), qPrintable(distortion));
        QVERIFY2(std::abs(NumberAfter(shown, "špička ") - frequency) < 0.01, qPrintable(shown));
        QVERIFY2(std::abs(NumberAfter(shown, "Hz, ") - 20 * std::log10(peak / 32768)) < 0.05,
                 qPrintable(shown));
        if (thdPercent >= 0)
          QVERIFY2(std::abs(NumberAfter(distortion, "THD ") - thdPercent) <= 0.005, qPrintable(distortion));
      }
    }
  }
};

KAVOLT_TEST_MAIN(TestSpectrumWindowRun)
#include "test_spectrum_window_run.moc"
