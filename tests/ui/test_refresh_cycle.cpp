// The refresh cycle rests: after a pass that changed nothing the loop waits for the next
// message. That is only honest if one more pass would change nothing either, and if the
// pass after any message still runs and shows its result without another message.
#include <QAbstractEventDispatcher>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <map>

#include "audioio/InProcessDevice.h"
#include "tests/TestMain.h"
#include "tests/ui/DeliverCapture.h"
#include "ui/D_L_R_G_Z_U_Up.h"

using audioio::InProcessDevice;

namespace {

std::vector<std::int16_t> Buffer(const std::function<std::int16_t(int frame, int channel)>& sample) {
  std::vector<std::int16_t> buffer(22050);
  for (int i = 0; i < 22050; ++i) buffer[i] = sample(i / 2, i % 2);
  return buffer;
}

void Capture(TForm1& f, const std::vector<std::int16_t>& buffer) { DeliverCapture(f, buffer); }

std::function<void(TForm1&)> Constant(std::int16_t first, std::int16_t second) {
  return [=](TForm1& f) { Capture(f, Buffer([=](int, int c) { return c == 0 ? first : second; })); };
}

std::function<void(TForm1&)> Sine(double amplitude) {
  return [=](TForm1& f) {
    Capture(f, Buffer([=](int n, int c) {
              return static_cast<std::int16_t>(std::lround(amplitude * std::sin(n * (c + 1) * 0.0142)));
            }));
  };
}

// A row's menu command, chosen from its menu.
std::function<void(TForm1&)> Menu(instrument::Row row, std::size_t command) {
  return [=](TForm1& f) { f.Rows[row].items[command]->Click(); };
}

// The messages a sequence is made of, each as the window receives it.
const std::map<QString, std::function<void(TForm1&)>>& Steps() {
  static const std::map<QString, std::function<void(TForm1&)>> steps = {
      {"silence", Constant(0, 0)},
      {"1000/1000", Constant(1000, 1000)},
      {"20000/0", Constant(20000, 0)},
      {"0/20000", Constant(0, 20000)},
      {"-32768/32767", Constant(-32768, 32767)},
      {"sine 300", Sine(300)},
      {"sine 30000", Sine(30000)},
      {"amplitude 0", [](TForm1& f) { f.TrackBar1->SetPosition(0); }},
      {"amplitude 20000", [](TForm1& f) { f.TrackBar1->SetPosition(20000); }},
      {"amplitude 32767", [](TForm1& f) { f.TrackBar1->SetPosition(32767); }},
      {"frequency 999", [](TForm1& f) { f.TrackBar2->SetPosition(999); }},
      {"yellow needle", Menu(instrument::Row::Yellow, 0)},
      {"yellow digital", Menu(instrument::Row::Yellow, 1)},
      {"yellow hidden", Menu(instrument::Row::Yellow, 2)},
      {"blue needle", Menu(instrument::Row::Blue, 0)},
      {"blue digital", Menu(instrument::Row::Blue, 1)},
      {"blue hidden", Menu(instrument::Row::Blue, 2)},
      {"source needle", Menu(instrument::Row::Source, 0)},
      {"source digital", Menu(instrument::Row::Source, 1)},
      {"source digital+frequency", Menu(instrument::Row::Source, 2)},
      {"source hidden", Menu(instrument::Row::Source, 3)},
  };
  return steps;
}

// All the window shows and keeps: canvases, every caption, the shared state.
struct Snapshot {
  std::vector<QImage> canvases;
  QStringList captions;
  std::vector<double> values;
  std::vector<std::int64_t> state;
};

Snapshot Take(TForm1& f) {
  Snapshot s;
  for (vcl::TImage* image : {f.Image1, f.Image2, f.Image3, f.Image4, f.Image5}) {
    s.canvases.push_back(image->Bitmap().copy());
  }
  for (vcl::TPanel* panel : f.findChildren<vcl::TPanel*>()) s.captions << panel->Caption();
  s.values = {f.YellowValue, f.BlueValue, f.SourceValue};
  s.state = {static_cast<int>(f.YellowFace),
             static_cast<int>(f.BlueFace),
             static_cast<int>(f.SourceFace),
             f.YellowNeedleX,
             f.YellowNeedleDrawnX,
             f.BlueNeedleX,
             f.BlueNeedleDrawnX,
             f.SourceNeedleX,
             f.SourceNeedleDrawnX,
             f.YellowAnalogOff,
             f.BlueAnalogOff,
             f.SourceAnalogOff,
             f.Amplitude,
             f.Frequency};
  return s;
}

// Passes until one leaves the loop free to wait; fails if the cycle never rests.
bool RunToRest(TForm1& f) {
  for (int pass = 0; pass < 100; ++pass) {
    bool done = true;
    f.MyIdleEvent(nullptr, done);
    if (done) return true;
  }
  return false;
}

}  // namespace

class RefreshCycleTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TForm1> form;

 private slots:
  void initTestCase() { InProcessDevice::Install(); }
  void init() { form = std::make_unique<TForm1>(); }
  void cleanup() { form.reset(); }

  void oneMorePassAtRestChangesNothing_data() {
    QTest::addColumn<QStringList>("sequence");
    const auto row = [](const char* name, QStringList steps) { QTest::newRow(name) << steps; };
    row("start only", {});
    row("buffers", {"1000/1000", "1000/1000", "sine 30000", "20000/0", "silence", "-32768/32767"});
    row("small signal", {"sine 300", "sine 300", "silence"});
    row("amplitude slider", {"amplitude 20000", "amplitude 0", "amplitude 32767", "frequency 999"});
    row("yellow row switched while the input moves",
        {"0/20000", "yellow digital", "sine 300", "yellow hidden", "1000/1000", "yellow needle", "0/20000"});
    row("blue row switched while the input moves",
        {"20000/0", "blue digital", "sine 30000", "blue needle", "blue hidden", "silence", "blue needle"});
    row("source row switched while the slider moves",
        {"source digital", "amplitude 20000", "source needle", "source digital+frequency", "amplitude 0",
         "source hidden", "amplitude 32767", "source needle"});
    row("everything mixed",
        {"sine 30000", "yellow digital", "amplitude 20000", "blue digital", "-32768/32767", "source digital",
         "yellow needle", "blue needle", "source needle", "silence", "amplitude 0"});
  }
  void oneMorePassAtRestChangesNothing() {
    QFETCH(QStringList, sequence);
    QVERIFY(RunToRest(*form));
    for (const QString& step : sequence) {
      Steps().at(step)(*form);
      QVERIFY2(RunToRest(*form), qPrintable("no rest after " + step));
      const Snapshot before = Take(*form);
      const instrument::Reading reading = form->Engine->Current();
      bool done = false;
      form->MyIdleEvent(nullptr, done);  // the pass the resting loop leaves out
      QVERIFY2(done, qPrintable("after " + step));
      const Snapshot after = Take(*form);
      for (std::size_t i = 0; i < before.canvases.size(); ++i) {
        QVERIFY2(after.canvases[i] == before.canvases[i],
                 qPrintable(QString("canvas %1 after %2").arg(i).arg(step)));
      }
      QCOMPARE(after.captions, before.captions);
      QVERIFY(after.values == before.values);
      QVERIFY(after.state == before.state);
      QVERIFY(form->Engine->Current() == reading);
    }
  }

  // The rest check covers every row: a pass that puts right what was moved in any one
  // row's state is no rest, or the loop would wait with that row showing something else.
  void aPassThatChangesOneRowIsNoRest_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("part");
    for (const instrument::RowSpec& entry : instrument::Rows()) {
      QStringList parts{"value", "face", "needle", "needle drawn"};
      if (entry.channel) parts << "readout";  // the source's readouts follow the slider, not the pass
      for (const QString& part : parts)
        QTest::addRow("%s %s", entry.key, qPrintable(part)) << static_cast<int>(entry.row) << part;
    }
  }
  void aPassThatChangesOneRowIsNoRest() {
    QFETCH(int, row);
    QFETCH(QString, part);
    Steps().at("1000/1000")(*form);
    QVERIFY(RunToRest(*form));
    ui::WindowRow& r = form->Rows[static_cast<instrument::Row>(row)];
    if (part == "value") r.value += 1;
    if (part == "face") r.face = r.face == meters::Range::mV300 ? meters::Range::V3 : meters::Range::mV300;
    if (part == "needle") r.needleX += 7;
    if (part == "needle drawn") r.needleDrawnX += 7;
    if (part == "readout") r.readouts[0]->SetCaption("?");
    bool done = true;
    form->MyIdleEvent(nullptr, done);
    QVERIFY(!done);
    QVERIFY(RunToRest(*form));
  }

  // Through the real loop and the window on screen: after one message, the cycle comes
  // to rest only once the screen shows the message's effect, with no further message.
  void eachMessageShowsOnScreenBeforeRest_data() {
    QTest::addColumn<QString>("message");
    for (const char* m : {"capture buffer", "amplitude slider", "menu command"})
      QTest::newRow(m) << QString(m);
  }
  void eachMessageShowsOnScreenBeforeRest() {
    QFETCH(QString, message);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const auto screen = [&] { return form->screen()->grabWindow(form->winId()).toImage(); };
    // The blue needle command draws its meter at zero; the pass after it brings the
    // needle and the face back to the value of the input (20000 on the right channel).
    if (message == "menu command") Steps().at("0/20000")(*form);
    QEventLoop loop;
    int passesAfterMessage = -1;
    // A capture buffer reaches the window through a socket notifier, which the loop sees
    // only when it looks for events: a pass may run between the hand-over and the
    // delivery, and that pass has nothing new yet.
    const auto buffersBefore = form->AudioIn1->FilledBuffers();
    const auto delivered = [&] {
      return message != "capture buffer" || form->AudioIn1->FilledBuffers() > buffersBefore;
    };
    vcl::Application->OnIdle = [&](QObject* sender, bool& done) {
      form->MyIdleEvent(sender, done);
      if (passesAfterMessage >= 0) ++passesAfterMessage;
      if (done && (passesAfterMessage < 0 || delivered())) loop.quit();
    };
    QTimer::singleShot(5000, &loop, [&] { loop.exit(1); });  // only if the cycle never rests
    QCOMPARE(loop.exec(), 0);
    const QImage atRest = screen();

    passesAfterMessage = 0;
    if (message == "capture buffer") {
      InProcessDevice::Capturing()->Capture(
          Buffer([](int, int c) { return std::int16_t(c == 0 ? 20000 : 9000); }));
    } else if (message == "amplitude slider") {
      QCoreApplication::postEvent(form->TrackBar1,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier));
    } else {
      QMetaObject::invokeMethod(form->rukovstejnosmrnvoltmetr1->Action(), "trigger", Qt::QueuedConnection);
    }
    QCOMPARE(loop.exec(), 0);
    QVERIFY(passesAfterMessage > 0);
    const QImage shown = screen();
    QVERIFY2(shown != atRest, "the message changed nothing on screen");
    // What is on screen where a pass draws is what the window now draws: nothing is left
    // for a later pass. (The sliders are left out: their tick marks are drawn differently
    // by a grab, and no pass touches them.)
    const QImage fresh = form->grab().toImage().convertToFormat(shown.format());
    QCOMPARE(fresh.size(), shown.size());
    for (QWidget* w :
         std::initializer_list<QWidget*>{form->Image1, form->Image3, form->Image2, form->Panel2, form->Panel3,
                                         form->Panel11, form->Panel10, form->Panel6}) {
      const QRect r(w->mapTo(form.get(), QPoint(0, 0)), w->size());
      QVERIFY2(fresh.copy(r) == shown.copy(r), qPrintable(w->objectName() + " is not up to date on screen"));
    }
  }
};

KAVOLT_TEST_MAIN(RefreshCycleTest)
#include "test_refresh_cycle.moc"
