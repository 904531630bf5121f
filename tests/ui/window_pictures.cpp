// Pictures of the window for comparing two builds pixel by pixel: the window in every
// combination of the three rows' commands (yellow 3 x blue 3 x source 4), each with a
// known capture buffer, with buffers that drive both inputs over range, and with no data.
//   window_pictures shoot FOLDER          writes FOLDER/<state>-<y><b><s>.png
//   window_pictures compare FOLDER FOLDER  counts the differing pixels; exit 1 if any
//   window_pictures nosound FOLDER        the real sound code with no server to reach: the
//     window and each row with needles (nosound-*.png) and with digits (nosound-digital.png)
// Uses only what the window offered before the instrument engine, so that the same file
// builds against an older tree. Run with QT_QPA_PLATFORM=offscreen.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "audioio/InProcessDevice.h"
#include "tests/ui/DeliverCapture.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "vcl/TApplication.h"

namespace {

using Command = void (TForm1::*)(QObject*);

const Command kYellow[] = {&TForm1::rukovstejnosmrnamprmetr1Click, &TForm1::digitlnstdavamprmetr50Hz1Click,
                           &TForm1::NEZOBRAZITAMPRMETR1Click};
const Command kBlue[] = {&TForm1::rukovstejnosmrnvoltmetr1Click, &TForm1::rukovstdavvoltmetr1Click,
                         &TForm1::NEZOBRAZITVOLTMETR1Click};
const Command kSource[] = {
    &TForm1::zobrazitvoltmetrstejnosmrnhozdroje3Click, &TForm1::digitlnvoltmetrstejnosmrnhozdroje2Click,
    &TForm1::digitlnvoltmetrstdavhozdroje50Hz1Click, &TForm1::zobrazitvoltmetrstejnosmrnhozdroje4Click};

// 11025 stereo frames: sines of different amplitudes on the two channels (left: yellow,
// right: blue), or full scale.
std::vector<std::int16_t> Buffer(bool over) {
  std::vector<std::int16_t> b(22050);
  for (std::size_t i = 0; i < b.size(); i += 2) {
    const double phase = static_cast<double>(i / 2) * 2 * 3.14159265358979 * 1000 / 44100;
    b[i] = over ? 32767 : static_cast<std::int16_t>(std::lround(700 * std::sin(phase)));
    b[i + 1] =
        over ? (i % 4 ? 32767 : -32768) : static_cast<std::int16_t>(std::lround(9000 * std::sin(phase)));
  }
  return b;
}

void Pass(TForm1& form) {
  for (int i = 0; i < 3; ++i) {
    bool done = true;
    form.MyIdleEvent(nullptr, done);
  }
}

int Shoot(const QString& folder) {
  QDir().mkpath(folder);
  const char* states[] = {"live", "over", "nodata"};
  for (int state = 0; state < 3; ++state)
    for (int y = 0; y < 3; ++y)
      for (int b = 0; b < 3; ++b)
        for (int s = 0; s < 4; ++s) {
          auto form = std::make_unique<TForm1>();
          form->show();
          Pass(*form);
          (form.get()->*kYellow[y])(nullptr);
          (form.get()->*kBlue[b])(nullptr);
          (form.get()->*kSource[s])(nullptr);
          Pass(*form);
          if (state < 2) DeliverCapture(*form, Buffer(state == 1));
          Pass(*form);
          const QString name = QString("%1/%2-%3%4%5.png").arg(folder, states[state]).arg(y).arg(b).arg(s);
          if (!form->grab().toImage().save(name)) return 2;
        }
  return 0;
}

int ShootNoSound(const QString& folder) {
  QDir().mkpath(folder);
  qputenv("PULSE_SERVER", "unix:/nonexistent/kavolt-pictures");
  auto form = std::make_unique<TForm1>();
  form->show();
  // Until the caption says why, and a little longer, as a user would first see it.
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 5000 && !form->Caption().contains(QStringLiteral("⚠"))) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Pass(*form);
  }
  Pass(*form);
  std::printf("caption: %s\n", qPrintable(form->Caption()));
  const auto save = [&](QWidget& widget, const char* name) {
    return widget.grab().toImage().save(QString("%1/nosound-%2.png").arg(folder, name));
  };
  if (!save(*form, "window") || !save(*form->Image1, "yellow") || !save(*form->Image3, "blue") ||
      !save(*form->Image2, "source"))
    return 2;
  (form.get()->*kYellow[1])(nullptr);
  (form.get()->*kBlue[1])(nullptr);
  (form.get()->*kSource[2])(nullptr);
  Pass(*form);
  return save(*form, "digital") ? 0 : 2;
}

int Compare(const QString& a, const QString& b) {
  long long differing = 0;
  int pictures = 0;
  for (const QString& name : QDir(a).entryList({"*.png"}, QDir::Files, QDir::Name)) {
    const QImage one(a + "/" + name), two(b + "/" + name);
    long long here = 0;
    if (one.size() != two.size()) {
      here = static_cast<long long>(one.width()) * one.height();
    } else {
      for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) here += one.pixel(x, y) != two.pixel(x, y);
    }
    std::printf("%s %lld\n", qPrintable(name), here);
    differing += here;
    ++pictures;
  }
  std::printf("%d pictures, %lld differing pixels\n", pictures, differing);
  return differing || pictures == 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  vcl::TApplication app(argc, argv);
  app.Initialize();
  const QStringList args = app.arguments();
  if (args.size() == 3 && args[1] == "nosound") return ShootNoSound(args[2]);
  audioio::InProcessDevice::Install();
  if (args.size() == 3 && args[1] == "shoot") return Shoot(args[2]);
  if (args.size() == 4 && args[1] == "compare") return Compare(args[2], args[3]);
  std::fprintf(stderr, "usage: window_pictures shoot FOLDER | compare FOLDER FOLDER | nosound FOLDER\n");
  return 2;
}
