#include "ui/ScreenReader.h"

#include <QHash>

#include "ui/D_L_R_G_Z_U_Up.h"
#include "vcl/ScreenReaderEvents.h"

namespace ui {

namespace {

// A number in a Czech sentence: decimal comma ("0.18 V" is read out as "0,18 V").
QString Czech(const QString& readout) { return readout.trimmed().replace('.', ','); }

}  // namespace

// The window's readings in the order Tab visits them (top to bottom, as they lie): each
// row's needle picture, then its readouts, each with the instrument it belongs to; the
// needle pictures carry their menu's title as the description, which says which channel
// the row measures.
void SetUpScreenReader(TForm1& form) {
  const auto readings = [&form](const auto& visit) {
    for (WindowRow& row : form.Rows.values) {
      visit(static_cast<QWidget*>(row.canvas), row.entry->spoken[0]);
      for (std::size_t i = 0; i < kMaxReadouts && row.readouts[i]; ++i)
        visit(static_cast<QWidget*>(row.readouts[i]), row.entry->spoken[i]);
    }
  };
  // Qt orders only controls that take the focus now; each reading then decides by itself.
  QWidget* previous = nullptr;
  readings([&previous](QWidget* control, const char*) {
    control->setFocusPolicy(Qt::TabFocus);
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  });
  QWidget::setTabOrder(previous, form.TrackBar1);
  QWidget::setTabOrder(form.TrackBar1, form.TrackBar2);

  const QHash<QString, QString> spokenAs{{kNoReading, QStringLiteral("žádná data")}};
  readings([&spokenAs](QWidget* control, const char* instrument) {
    if (auto* picture = qobject_cast<vcl::TImage*>(control))
      picture->SetInstrument(QString::fromUtf8(instrument), spokenAs);
    else
      static_cast<vcl::TPanel*>(control)->SetInstrument(QString::fromUtf8(instrument), spokenAs);
  });
  // Every row starts as a needle meter with nothing measured yet; its first refresh pass
  // brings the reading.
  for (WindowRow& row : form.Rows.values) {
    row.canvas->SetReading(kNoReading);
    row.canvas->setAccessibleDescription(QString(row.title->Caption()).remove('&').simplified());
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
