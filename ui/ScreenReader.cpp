#include "ui/ScreenReader.h"

#include <QHash>

#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/Rows.h"
#include "vcl/ScreenReaderEvents.h"

namespace ui {

namespace {

// The window's readings in the order Tab visits them (top to bottom, as they lie), each
// with the instrument it belongs to; the needle pictures carry their menu's title as the
// description, which says which channel the row measures.
struct Reading {
  vcl::TImage* TForm1::*picture;  // nullptr for a readout panel
  vcl::TPanel* TForm1::*readout;  // nullptr for a needle picture
  const char* instrument;
};

// clang-format off
constexpr Reading kReadings[] = {
    {&TForm1::Image1, nullptr,          "žlutý voltmetr"},
    {nullptr,         &TForm1::Panel3,  "žlutý voltmetr"},
    {&TForm1::Image3, nullptr,          "modrý voltmetr"},
    {nullptr,         &TForm1::Panel2,  "modrý voltmetr"},
    {&TForm1::Image2, nullptr,          "voltmetr zdroje"},
    {nullptr,         &TForm1::Panel10, "voltmetr zdroje"},
    {nullptr,         &TForm1::Panel6,  "voltmetr zdroje"},
    {nullptr,         &TForm1::Panel5,  "měřič frekvence"},
};
// clang-format on

// A number in a Czech sentence: decimal comma ("0.18 V" is read out as "0,18 V").
QString Czech(const QString& readout) { return readout.trimmed().replace('.', ','); }

}  // namespace

void SetUpScreenReader(TForm1& form) {
  // Qt orders only controls that take the focus now; each reading then decides by itself.
  QWidget* previous = nullptr;
  for (const Reading& r : kReadings) {
    QWidget* control = r.picture ? static_cast<QWidget*>(form.*r.picture) : form.*r.readout;
    control->setFocusPolicy(Qt::TabFocus);
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  QWidget::setTabOrder(previous, form.TrackBar1);
  QWidget::setTabOrder(form.TrackBar1, form.TrackBar2);

  const QHash<QString, QString> spokenAs{{kNoReading, QStringLiteral("žádná data")}};
  for (const Reading& r : kReadings) {
    const QString instrument = QString::fromUtf8(r.instrument);
    if (r.picture)
      (form.*r.picture)->SetInstrument(instrument, spokenAs);
    else
      (form.*r.readout)->SetInstrument(instrument, spokenAs);
  }
  // Every row starts as a needle meter with nothing measured yet; its first refresh pass
  // brings the reading.
  for (const MeterRow& row : MeterRows()) {
    (form.*row.canvas)->SetReading(kNoReading);
    (form.*row.canvas)
        ->setAccessibleDescription(QString((form.*row.menu.title)->Caption()).remove('&').simplified());
  }

  // The sliders are heard by what they set, as the source readouts show it ("0,34 V",
  // "1000 Hz"): their description, spoken as it changes.
  form.TrackBar1->setAccessibleName(QStringLiteral("amplituda"));
  form.TrackBar2->setAccessibleName(QStringLiteral("frekvence"));
  const auto describe = [](vcl::TTrackBar* slider, vcl::TPanel* readout) {
    vcl::SpeakChanges(*slider);
    slider->setAccessibleDescription(Czech(readout->Caption()));
    QObject::connect(readout, &vcl::TPanel::CaptionChanged, slider,
                     [slider](const QString& caption) { slider->setAccessibleDescription(Czech(caption)); });
  };
  describe(form.TrackBar1, form.Panel6);
  describe(form.TrackBar2, form.Panel5);

  // The amplitude label box lies below the client area: it is named, and the keyboard
  // passes it by, so that the first focus never lands on something unseen.
  form.Edit2->setAccessibleName(form.Edit2->Text().trimmed());
  form.Edit2->setFocusPolicy(Qt::NoFocus);
}

}  // namespace ui
