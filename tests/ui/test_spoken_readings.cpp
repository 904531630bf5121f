// The window's readings as a screen reader meets them: reachable with Tab, named
// "<instrument>: <reading>", following the reading at most once a second while focused,
// framed only while the keyboard gave the focus; the sliders' keys and descriptions.
#include <QAccessible>
#include <QElapsedTimer>
#include <QTest>

#include "tests/TestMain.h"
#include "tests/ui/DeliverCapture.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "vcl/SpokenReading.h"
#include "vcl/TImage.h"

namespace {

// One capture buffer with a constant on the left (yellow) channel, then a refresh pass.
void YellowReads(TForm1& form, std::int16_t level) {
  std::vector<std::int16_t> buffer(22050);
  for (std::size_t i = 0; i < buffer.size(); i += 2) buffer[i] = level;
  DeliverCapture(form, buffer);
  bool done = true;
  form.MyIdleEvent(nullptr, done);
}

QString Name(QWidget* control) {
  return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

}  // namespace

class SpokenReadingsTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TForm1> form;

 private slots:
  void initTestCase() {
    audioio::InProcessDevice::Install();
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }
  void cleanupTestCase() { form.reset(); }

  // The first focus lands on a reading that can be seen and has a name, never on the
  // label box below the client area.
  void firstFocusIsANamedReading() {
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first);
    QCOMPARE(first, static_cast<QWidget*>(form->Image1));
    QVERIFY(!Name(first).isEmpty());
    QCOMPARE(Name(form->Edit2), QString("nastavení amplitudy"));
    QCOMPARE(form->Edit2->focusPolicy(), Qt::NoFocus);
  }

  // Focus the window gave by itself (or the mouse) draws nothing; Tab draws the frame,
  // and leaving takes it away again.
  void focusFrameOnlyForTheKeyboard() {
    form->Image3->setFocus(Qt::ActiveWindowFocusReason);
    form->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
    const QImage unfocused = form->Client()->grab().toImage();
    form->Image1->setFocus(Qt::ActiveWindowFocusReason);
    QCOMPARE(form->Client()->grab().toImage(), unfocused);
    form->Image3->setFocus(Qt::ActiveWindowFocusReason);
    QTest::keyClick(form->Image3, Qt::Key_Backtab, Qt::ShiftModifier);  // the hidden Panel3 is passed by
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Image1));
    QVERIFY(form->window()->testAttribute(Qt::WA_KeyboardFocusChange));
    const QImage framed = form->Client()->grab().toImage();
    QVERIFY(framed != unfocused);
    // Only the reading's own rectangle changed (below y = 505 the sliders: Qt's style draws
    // their tick marks in another colour once the keyboard has moved the focus).
    const QRect image = form->Image1->geometry().intersected(form->Client()->rect());
    for (int y = 0; y < framed.height(); y += 3)
      for (int x = 0; x < framed.width(); x += 3)
        if (!image.contains(x, y) && y < 505)
          QVERIFY2(framed.pixel(x, y) == unfocused.pixel(x, y), qPrintable(QString("%1,%2").arg(x).arg(y)));
    form->Image3->setFocus(Qt::MouseFocusReason);
    form->window()->setAttribute(Qt::WA_KeyboardFocusChange, false);
    QCOMPARE(form->Client()->grab().toImage(), unfocused);
  }

  // Without the focus a name follows every reading; with it, at most once a second, and
  // the newest reading then wins.
  void focusedNameFollowsAtMostOncePerSecond() {
    form->TrackBar1->setFocus(Qt::TabFocusReason);
    YellowReads(*form, 1000);
    const QString first = Name(form->Image1);
    QCOMPARE(first, "žlutý voltmetr: " + form->Panel3->Caption());
    form->Image1->setFocus(Qt::TabFocusReason);
    QElapsedTimer since;
    since.start();
    QCOMPARE(Name(form->Image1), first);  // said at once when the focus comes
    YellowReads(*form, 2000);
    YellowReads(*form, 4000);
    const QString newest = "žlutý voltmetr: " + form->Panel3->Caption();
    QVERIFY(newest != first);
    if (since.elapsed() < vcl::kSpokenIntervalMs - 100) QCOMPARE(Name(form->Image1), first);
    QTRY_COMPARE_WITH_TIMEOUT(Name(form->Image1), newest, 2 * vcl::kSpokenIntervalMs);
    QVERIFY(since.elapsed() >= vcl::kSpokenIntervalMs - 50);
    // The unfocused blue row followed at once.
    QCOMPARE(Name(form->Image3), "modrý voltmetr: " + form->Panel2->Caption());
  }

  // A needle row that turns digital hands the focus on to its readout.
  void focusMovesWithTheReading() {
    YellowReads(*form, 1000);
    form->Image1->setFocus(Qt::TabFocusReason);
    form->digitlnstdavamprmetr50Hz1Click(nullptr);
    bool done = true;
    form->MyIdleEvent(nullptr, done);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->Panel3));
    QCOMPARE(Name(form->Panel3), "žlutý voltmetr: " + form->Panel3->Caption());
    form->rukovstejnosmrnamprmetr1Click(nullptr);
    form->MyIdleEvent(nullptr, done);
  }

  // Arrows and Page keys keep their steps; with Ctrl they move by a tenth of the range.
  // The description says the value in volts or hertz, as the source readouts show it;
  // the slider offers no value in steps, which a screen reader would say instead.
  void sliderKeys_data() {
    QTest::addColumn<int>("slider");  // 1: amplitude, 2: frequency
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("amplitude right") << 1 << int(Qt::Key_Right) << false << 3000 << 3001;
    QTest::newRow("amplitude page up") << 1 << int(Qt::Key_PageUp) << false << 3000 << 3002;
    QTest::newRow("amplitude ctrl+right") << 1 << int(Qt::Key_Right) << true << 3000 << 6277;
    QTest::newRow("amplitude ctrl+page up") << 1 << int(Qt::Key_PageUp) << true << 3000 << 6277;
    QTest::newRow("amplitude ctrl+left at 0") << 1 << int(Qt::Key_Left) << true << 1000 << 0;
    QTest::newRow("amplitude ctrl+page down") << 1 << int(Qt::Key_PageDown) << true << 32767 << 29490;
    QTest::newRow("frequency ctrl+right") << 2 << int(Qt::Key_Right) << true << 50 << 148;
    QTest::newRow("frequency ctrl+down") << 2 << int(Qt::Key_Down) << true << 999 << 901;
    QTest::newRow("frequency left") << 2 << int(Qt::Key_Left) << false << 50 << 49;
  }
  void sliderKeys() {
    QFETCH(int, slider);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(int, from);
    QFETCH(int, to);
    vcl::TTrackBar* bar = slider == 1 ? form->TrackBar1 : form->TrackBar2;
    vcl::TPanel* readout = slider == 1 ? form->Panel6 : form->Panel5;
    bar->SetPosition(from);
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar, Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(bar->Position(), to);
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(bar);
    QCOMPARE(a11y->role(), QAccessible::Slider);
    QVERIFY(!a11y->valueInterface());
    QCOMPARE(a11y->text(QAccessible::Description), readout->Caption().trimmed().replace('.', ','));
    QVERIFY(a11y->text(QAccessible::Description).endsWith(slider == 1 ? " V" : " Hz"));
    bar->SetPosition(slider == 1 ? 3000 : 50);
  }
};

KAVOLT_TEST_MAIN(SpokenReadingsTest)
#include "test_spoken_readings.moc"
