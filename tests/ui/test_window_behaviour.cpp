// Start-up, the refresh pass, the sliders and the instrument selection commands, with
// the in-process audio device.
#include <QTest>
#include <QTimer>
#include <map>

#include "audioio/InProcessDevice.h"
#include "generator/Sine.h"
#include "instrument/SoundStatus.h"
#include "meters/Face.h"
#include "tests/TestMain.h"
#include "tests/ui/DeliverCapture.h"
#include "ui/D_L_R_G_Z_U_Up.h"

using audioio::InProcessDevice;
using meters::Range;

namespace {

// One refresh pass; returns whether it left the loop free to wait.
bool Pass(TForm1& form) {
  bool done = true;
  form.MyIdleEvent(nullptr, done);
  return done;
}

// Hands the window one capture buffer of 11025 frames with these two samples (the blue
// row's right one, the yellow row's left one), through its capture component as the
// sound thread does.
void CaptureConstant(TForm1& form, std::int16_t blue, std::int16_t yellow) {
  std::vector<std::int16_t> buffer(22050);
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = i % 2 == 0 ? yellow : blue;
  DeliverCapture(form, buffer);
}

using Command = void (TForm1::*)(QObject*);

// What a row shows: visibility of its controls, its flag and its submenu's bold item.
QString RowState(TForm1& f, int row) {
  const auto v = [](QWidget* w) { return w->isVisibleTo(w->parentWidget()) ? '1' : '0'; };
  const auto bold = [](vcl::TMenuItem* title) {
    QString marked = "-";
    for (std::size_t i = 0; i < title->Items().size(); ++i)
      if (title->Items()[i]->Default()) marked = QString::number(i);
    return marked;
  };
  switch (row) {
    case 0:
      return QString("Panel3=%1 off=%2 bold=%3")
          .arg(v(f.Panel3))
          .arg(f.YellowAnalogOff)
          .arg(bold(f.Volbamicchpstrojamprmetr1));
    case 1:
      return QString("Panel2=%1 off=%2 bold=%3").arg(v(f.Panel2)).arg(f.BlueAnalogOff).arg(bold(f.volba));
    default:
      return QString("Panel10=%1 Panel6=%2 Panel5=%3 Image5=%4 sliders=%5%6%7 off=%8 bold=%9")
          .arg(v(f.Panel10))
          .arg(v(f.Panel6))
          .arg(v(f.Panel5))
          .arg(v(f.Image5))
          .arg(v(f.TrackBar1))
          .arg(v(f.Edit2))
          .arg(v(f.TrackBar2))
          .arg(f.SourceAnalogOff)
          .arg(bold(f.mixnpult1));
  }
}

// Needle wedges on a canvas: runs of columns holding the wedge's red (r, 0, 0), r 150 to 240.
int Wedges(const QImage& canvas) {
  int wedges = 0;
  bool inWedge = false;
  for (int x = 0; x < canvas.width(); ++x) {
    bool red = false;
    for (int y = 140; y <= std::min(173, canvas.height() - 1); ++y) {
      const QRgb c = canvas.pixel(x, y);
      red = red || (qRed(c) >= 150 && qRed(c) <= 240 && qGreen(c) == 0 && qBlue(c) == 0);
    }
    if (red && !inWedge) ++wedges;
    inWedge = red;
  }
  return wedges;
}

// Pixels of the scale band (rows 10-128) in a colour: a face's black ticks and numbers,
// or the no-data case's letters.
int ScalePixels(const QImage& canvas, QRgb colour) {
  int n = 0;
  for (int y = 10; y <= 128; ++y)
    for (int x = 0; x < canvas.width(); ++x) n += (canvas.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
  return n;
}

// A needle meter that shows no value: no needle, no face, and the no-data letters.
void CheckShowsNoValue(vcl::TImage& canvas) {
  QCOMPARE(Wedges(canvas.Bitmap()), 0);
  QCOMPARE(ScalePixels(canvas.Bitmap(), qRgb(0, 0, 0)), 0);
  QVERIFY(ScalePixels(canvas.Bitmap(), qRgb(130, 0, 40)) > 500);
  QCOMPARE(canvas.Reading(), QString("- - -"));  // spoken "žádná data"
}

struct CommandCase {
  int row;
  Command command;
  const char* expected;
};

// Every command of a row with its outcome; "*" in bold= means "as before".
const std::map<QString, CommandCase>& Commands() {
  static const std::map<QString, CommandCase> commands = {
      {"yellow needle", {0, &TForm1::rukovstejnosmrnamprmetr1Click, "Panel3=0 off=0 bold=0"}},
      {"yellow digital", {0, &TForm1::digitlnstdavamprmetr50Hz1Click, "Panel3=1 off=1 bold=1"}},
      {"yellow hidden", {0, &TForm1::NEZOBRAZITAMPRMETR1Click, "Panel3=0 off=1 bold=2"}},
      {"blue needle", {1, &TForm1::rukovstejnosmrnvoltmetr1Click, "Panel2=0 off=0 bold=0"}},
      {"blue digital", {1, &TForm1::rukovstdavvoltmetr1Click, "Panel2=1 off=1 bold=1"}},
      {"blue hidden", {1, &TForm1::NEZOBRAZITVOLTMETR1Click, "Panel2=0 off=1 bold=*"}},
      {"source needle",
       {2, &TForm1::zobrazitvoltmetrstejnosmrnhozdroje3Click,
        "Panel10=0 Panel6=0 Panel5=0 Image5=0 sliders=111 off=0 bold=0"}},
      {"source digital",
       {2, &TForm1::digitlnvoltmetrstejnosmrnhozdroje2Click,
        "Panel10=1 Panel6=0 Panel5=0 Image5=0 sliders=111 off=1 bold=1"}},
      {"source digital+frequency",
       {2, &TForm1::digitlnvoltmetrstdavhozdroje50Hz1Click,
        "Panel10=0 Panel6=1 Panel5=1 Image5=0 sliders=111 off=1 bold=2"}},
      {"source hidden",
       {2, &TForm1::zobrazitvoltmetrstejnosmrnhozdroje4Click,
        "Panel10=0 Panel6=0 Panel5=0 Image5=1 sliders=111 off=1 bold=*"}},
  };
  return commands;
}

}  // namespace

class WindowBehaviourTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TForm1> form;

 private slots:
  void initTestCase() { InProcessDevice::Install(); }
  void init() { form = std::make_unique<TForm1>(); }
  void cleanup() { form.reset(); }

  void stateAfterStartUp() {
    QCOMPARE(form->YellowValue, 0.0);
    QCOMPARE(form->BlueValue, 0.0);
    QCOMPARE(form->SourceValue, 0.0);
    QCOMPARE(form->YellowFace, Range::None);
    QCOMPARE(form->SourceFace, Range::None);
    QCOMPARE(form->Amplitude, 3000);
    QCOMPARE(form->Frequency, 50);
    QCOMPARE(instrument::Entry(instrument::Row::Yellow).gain, 0.066752);
    QCOMPARE(instrument::Entry(instrument::Row::Blue).gain, 1.62288);
    QVERIFY(form->Edit2->isVisibleTo(form->Client()));
    QCOMPARE(form->Panel10->Caption(), QString("0.18 V"));
    QCOMPARE(form->Panel6->Caption(), QString("0.18 V"));
    QCOMPARE(form->Panel5->Caption(), QString(" 50 Hz"));  // nothing moved the frequency slider
    QCOMPARE(form->Panel11->Caption(), QString("mA"));
    QVERIFY(form->AudioOut1->Running());
    QVERIFY(form->AudioIn1->Running());
    QCOMPARE(InProcessDevice::Capturing()->Format().frameRate, 44100);
    QCOMPARE(InProcessDevice::Capturing()->Format().channels, 2);
    QCOMPARE(InProcessDevice::Playing()->Format().frameRate, 22050);
    QCOMPARE(InProcessDevice::Playing()->Format().channels, 1);
    // The first buffers already carry the 50 Hz sine of amplitude 3000.
    const auto first = InProcessDevice::Playing()->Play(111);
    QCOMPARE(first[0], std::int16_t(0));
    QCOMPARE(first[1], std::int16_t(43));
    QCOMPARE(first[110], std::int16_t(3000));
  }

  void firstPassWithoutCapture() {
    // Nothing captured yet: no reading, not a zero that looks measured; the input rows'
    // needle meters show neither face nor needle but that there is no data (no reason
    // yet: the first data is still awaited); the source's needle stands at its setting.
    QVERIFY(!Pass(*form));  // faces and needles are set: not at rest yet
    QCOMPARE(form->Panel3->Caption(), QString("- - -"));
    QCOMPARE(form->Panel2->Caption(), QString("- - -"));
    QCOMPARE(form->Panel11->Caption(), QString("mV"));  // the unit of the rest range
    for (ui::WindowRow* row : {&form->Yellow(), &form->Blue()}) {
      QCOMPARE(row->missing, std::optional<ui::Missing>({"žádná data", ""}));
      QCOMPARE(row->face, Range::None);
      QCOMPARE(row->needleX, 0);
      CheckShowsNoValue(*row->canvas);
    }
    QVERIFY(Pass(*form));  // and nothing is painted again while it stays so
    QCOMPARE(form->Source().missing, std::nullopt);
    QCOMPARE(form->SourceFace, Range::mV300);
    QCOMPARE(form->SourceNeedleX, 458);
    QCOMPARE(form->SourceNeedleDrawnX, 458);
    QVERIFY(std::fabs(form->SourceValue - 174.857142857) < 1e-6);
    // The source needle stands at x = 458 (canvas), its wedge red below the apex.
    QCOMPARE(qRed(form->Image2->Bitmap().pixel(458, 150)) > 100, true);
  }

  void passAfterACaptureBuffer() {
    CaptureConstant(*form, 1000, 1000);
    Pass(*form);
    QCOMPARE(form->Panel3->Caption(), QString("47.2 mV"));
    QCOMPARE(form->Panel2->Caption(), QString("0.04 V"));
    QCOMPARE(form->YellowFace, Range::mV300);
    QCOMPARE(form->Panel11->Caption(), QString("V"));
    QCOMPARE(form->YellowNeedleX, 160);  // Round(47.1994 * 2.33433 + 50)
    QCOMPARE(form->BlueNeedleX, 154);    // Round(44.4818 * 2.33433 + 50)
    const int changes = form->Panel3->CaptionChanges();
    QVERIFY(Pass(*form));  // nothing new: same numbers, nothing rewritten, the loop may wait
    QCOMPARE(form->Panel3->CaptionChanges(), changes);
  }

  void anInputThatStopsDeliveringShowsNoReading() {
    // As after any start: no data before the first buffer. A face's labels drawn for the
    // first time on a canvas may differ from later drawings by one level at a few glyph
    // edges, so the picture to match is that of data come back once already.
    Pass(*form);
    CaptureConstant(*form, 1000, 1000);
    Pass(*form);
    QCOMPARE(form->Panel3->Caption(), QString("47.2 mV"));
    QTest::qWait(int(instrument::kStaleInputMs) + 300);
    Pass(*form);
    CaptureConstant(*form, 1000, 1000);
    Pass(*form);
    const QImage yellow = form->Image1->Bitmap(), blue = form->Image3->Bitmap();
    // Four capture buffers' time without data: no reading, no needles, the caption and
    // the cases say why.
    QTest::qWait(int(instrument::kStaleInputMs) + 300);
    Pass(*form);
    QCOMPARE(form->Panel3->Caption(), QString("- - -"));
    QCOMPARE(form->Panel2->Caption(), QString("- - -"));
    QVERIFY2(form->Caption().endsWith("   ⚠ zvukový vstup nedodává data"), qPrintable(form->Caption()));
    for (ui::WindowRow* row : {&form->Yellow(), &form->Blue()}) {
      QCOMPARE(row->missing, std::optional<ui::Missing>({"žádná data", "zvukový vstup nedodává data"}));
      QCOMPARE(row->needleX, 0);
      CheckShowsNoValue(*row->canvas);
    }
    // Data again: everything as before, to the pixel.
    CaptureConstant(*form, 1000, 1000);
    Pass(*form);
    QCOMPARE(form->Panel3->Caption(), QString("47.2 mV"));
    QCOMPARE(form->YellowNeedleX, 160);
    QVERIFY(form->Image1->Bitmap() == yellow);
    QVERIFY(form->Image3->Bitmap() == blue);
    QCOMPARE(form->Image1->Reading(), QString("47.2 mV"));
    QTest::qWait(400);  // the watch looks four times a second
    QVERIFY(!form->Caption().contains("⚠"));
  }

  // Whatever command brings a row's needle meter back while there is no data, it shows
  // no value.
  void aRowWithoutDataShowsNoValueWhateverItsCommands_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QStringList>("commands");
    for (const QString row : {"yellow", "blue"}) {
      const QByteArray r = row.toUtf8();
      QTest::newRow(r + " digital, needle") << row << QStringList{row + " digital", row + " needle"};
      QTest::newRow(r + " hidden, needle") << row << QStringList{row + " hidden", row + " needle"};
      QTest::newRow(r + " needle twice") << row << QStringList{row + " needle", row + " needle"};
    }
  }
  void aRowWithoutDataShowsNoValueWhateverItsCommands() {
    QFETCH(QString, row);
    QFETCH(QStringList, commands);
    Pass(*form);
    for (const QString& command : commands) {
      (form.get()->*Commands().at(command).command)(nullptr);
      Pass(*form);
    }
    CheckShowsNoValue(row == "yellow" ? *form->Image1 : *form->Image3);
  }

  void capturedSamplesArriveThroughTheComponent() {
    std::vector<std::int16_t> buffer(22050);
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = i % 2 == 0 ? 1000 : 0;
    InProcessDevice::Capturing()->Capture(buffer);
    QCoreApplication::processEvents();
    Pass(*form);
    QCOMPARE(form->Panel3->Caption(), QString("47.2 mV"));  // first sample (left): yellow meter
    QCOMPARE(form->BlueValue, 0.0);
  }

  void commands_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("command");
    for (const auto& [command, c] : Commands()) {
      QTest::newRow(qPrintable("start, " + command)) << QString() << command;
      for (const auto& [before, b] : Commands())
        if (b.row == c.row) QTest::newRow(qPrintable(before + ", " + command)) << before << command;
    }
  }
  void commands() {
    QFETCH(QString, before);
    QFETCH(QString, command);
    Pass(*form);
    if (!before.isEmpty()) (form.get()->*Commands().at(before).command)(nullptr);
    const CommandCase& c = Commands().at(command);
    QString others[3];
    for (int row = 0; row < 3; ++row) others[row] = RowState(*form, row);
    (form.get()->*c.command)(nullptr);
    QString expected = c.expected;
    if (expected.endsWith("bold=*"))
      expected.replace("bold=*", others[c.row].mid(others[c.row].lastIndexOf("bold=")));
    QCOMPARE(RowState(*form, c.row), expected);
    for (int row = 0; row < 3; ++row)  // a row's commands never touch another row
      if (row != c.row) QCOMPARE(RowState(*form, row), others[row]);
  }

  void blueNeedleCommandPassesThroughZero() {
    CaptureConstant(*form, 20000, 0);
    Pass(*form);
    QCOMPARE(form->BlueFace, Range::V1);
    form->rukovstejnosmrnvoltmetr1Click(nullptr);
    QCOMPARE(form->BlueValue, 0.0);
    QCOMPARE(form->BlueFace, Range::mV300);
    QCOMPARE(form->BlueNeedleX, 50);
    Pass(*form);
    QCOMPARE(form->BlueFace, Range::V1);
  }

  void yellowNeedleCommandKeepsItsValue() {
    CaptureConstant(*form, 0, 20000);
    Pass(*form);
    const double value = form->YellowValue;
    const Range face = form->YellowFace;
    form->NEZOBRAZITAMPRMETR1Click(nullptr);
    form->rukovstejnosmrnamprmetr1Click(nullptr);
    QCOMPARE(form->YellowValue, value);
    QCOMPARE(form->YellowFace, face);
    QCOMPARE(form->YellowNeedleDrawnX, form->YellowNeedleX);
  }

  void oneNeedlePerMeter_data() {
    // A row's needle-meter command between two passes, with the reading changed before
    // the first pass, between it and the command, and after the command.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("order");  // r: new reading, p: pass, c: the command
    const std::pair<int, const char*> rows[] = {
        {0, "yellow needle"}, {1, "blue needle"}, {2, "source needle"}};
    for (const auto& [row, command] : rows)
      for (const char* order : {"rprcp", "rpcrp", "rprcrp", "rpcp"})
        QTest::addRow("%s, %s", command, order) << row << QString(command) << QString(order);
  }
  void oneNeedlePerMeter() {
    QFETCH(int, row);
    QFETCH(QString, command);
    QFETCH(QString, order);
    // Readings far apart on their scales, so that two needles could not hide in one.
    const std::int16_t levels[] = {20000, 3000, 12000};
    int next = 0;
    const auto newReading = [&] {
      const std::int16_t level = levels[next++ % 3];
      if (row == 2)
        form->TrackBar1->SetPosition(level);
      else if (row == 1)
        CaptureConstant(*form, level, 0);
      else
        CaptureConstant(*form, 0, level);
    };
    for (QChar step : order) {
      if (step == 'r') newReading();
      if (step == 'p') Pass(*form);
      if (step == 'c') (form.get()->*Commands().at(command).command)(nullptr);
    }
    vcl::TImage* images[] = {form->Image1, form->Image3, form->Image2};
    const int wedges = Wedges(images[row]->Bitmap());
    QCOMPARE(wedges, 1);
  }

  void suppressedRowsKeepFollowing() {
    Pass(*form);
    form->digitlnvoltmetrstejnosmrnhozdroje2Click(nullptr);
    const QImage blank = form->Image2->Bitmap().copy();
    form->TrackBar1->SetPosition(20000);
    Pass(*form);
    QCOMPARE(form->Image2->Bitmap(), blank);  // nothing painted on a digital row
    QCOMPARE(form->SourceFace, Range::V3);
    const int target = form->SourceNeedleX;
    form->zobrazitvoltmetrstejnosmrnhozdroje3Click(nullptr);  // the needle comes back at once
    QCOMPARE(form->SourceNeedleDrawnX, target);
    QCOMPARE(form->SourceFace, Range::None);
    Pass(*form);
    QCOMPARE(form->SourceFace, Range::V3);
    form->NEZOBRAZITAMPRMETR1Click(nullptr);
    CaptureConstant(*form, 0, 20000);
    Pass(*form);
    QCOMPARE(form->Panel11->Caption(), QString("V"));  // a hidden row's unit still switches
  }

  void sliders() {
    form->TrackBar2->SetPosition(999);
    QCOMPARE(form->Frequency, 999);
    QCOMPARE(form->Panel5->Caption(), QString("999 Hz"));
    QCOMPARE(form->Panel18->Caption(), QString("frekvence [999Hz]"));
    form->TrackBar2->SetPosition(20);
    QCOMPARE(form->Panel18->Caption(), QString("frekvence [20Hz]"));
    form->TrackBar1->SetPosition(32767);
    QCOMPARE(form->Panel10->Caption(), QString("1.88 V"));
    QCOMPARE(form->Amplitude, 32767);
    const auto filled = form->AudioOut1->FilledCount();
    form->TrackBar1->SetPosition(32767);  // the same position: nothing happens
    QCOMPARE(form->AudioOut1->FilledCount(), filled);
    // The running output is not restarted: its filled count runs on.
    InProcessDevice::Playing()->Play(4096);
    QCoreApplication::processEvents();
    QCOMPARE(form->AudioOut1->FilledCount(), filled + 1);
  }

  // The output follows each slider with the next samples played, each the formula's at
  // its own index.
  void theOutputFollowsTheSliders() {
    form->AudioOut1->Stop();
    QVERIFY(form->AudioOut1->Start());  // sample index 0 again
    const int amplitude = form->Amplitude, frequency = form->Frequency;
    QVERIFY(frequency != 440);
    InProcessDevice::Playing()->Play(1000);
    form->TrackBar1->SetPosition(amplitude + 7000);
    const std::vector<std::int16_t> louder = InProcessDevice::Playing()->Play(500);
    QCoreApplication::processEvents();
    form->TrackBar2->SetPosition(440);
    const std::vector<std::int16_t> higher = InProcessDevice::Playing()->Play(500);
    for (int i = 0; i < 500; ++i) {
      QCOMPARE(louder[i], generator::SampleAt(1000 + i, 22050, frequency, amplitude + 7000));
      QCOMPARE(higher[i], generator::SampleAt(1500 + i, 22050, 440, amplitude + 7000));
    }
  }

  void noSoundDevices() {
    form.reset();
    InProcessDevice::FailNextOpen("no server");
    form = std::make_unique<TForm1>();    // the output fails first; capture still starts
    QVERIFY(form->AudioOut1->Running());  // the retry in start-up succeeded
  }

  void closingStopsTheStreamsAndEndsTheLoop() {
    form->show();
    QTimer::singleShot(300, form.get(), [this] { form->close(); });
    const int code = QApplication::exec();
    QCOMPARE(code, 0);
    QVERIFY(!form->AudioIn1->Running());
    QVERIFY(!form->AudioOut1->Running());
    QVERIFY(InProcessDevice::Capturing() == nullptr);
    QVERIFY(InProcessDevice::Playing() == nullptr);
    QVERIFY(vcl::Application->IdleCalls() > 0);
  }
};

KAVOLT_TEST_MAIN(WindowBehaviourTest)
#include "test_window_behaviour.moc"
