/*
 * Offers two lists, which reading is spoken and how often, and passes each change straight to the
 * talking meter through Apply, with no confirming step. Lists and tables are tied by position: a
 * combo index is a table index. The meter is a child of the form, so a newly built dialog reads
 * the current settings back from it.
 */
#include "ui/TalkingMeterDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "ui/D_L_R_G_Z_U_Up.h"

namespace ui {

namespace {

using instrument::Row;

// clang-format off
struct Choice { const char* caption; std::optional<Row> row; };
// Index 0 must stay the entry without a Row, because Apply returns to it when Speak fails.
constexpr Choice kReadings[] = {
    {"vypnuto",          std::nullopt},
    {"žlutý voltmetr",   Row::Yellow},
    {"modrý voltmetr",   Row::Blue},
    {"voltmetr zdroje",  Row::Source},
};
struct Pace { const char* caption; int everyMs; };
constexpr Pace kPaces[] = {
    {"při změně",     tools::TalkingMeter::kOnChange},
    {"každé 2 s",     2000},
    {"každých 5 s",   5000},
    {"každých 10 s",  10000},
};
// clang-format on

}  // namespace

TalkingMeterDialog::TalkingMeterDialog(QWidget* parent, tools::TalkingMeter& meter)
    : QDialog(parent), meter_(meter) {
  setWindowTitle(QStringLiteral("hlasový výstup"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  reading = new QComboBox;
  for (const Choice& c : kReadings) {
    reading->addItem(QString::fromUtf8(c.caption));
    if (c.row == meter_.Row()) reading->setCurrentIndex(reading->count() - 1);
  }
  pace = new QComboBox;
  for (const Pace& p : kPaces) {
    pace->addItem(QString::fromUtf8(p.caption));
    // With 5000 the third item has just been added, so index 2 is selected; an interval missing
    // from kPaces leaves the first item showing.
    if (p.everyMs == meter_.EveryMs()) pace->setCurrentIndex(pace->count() - 1);
  }
  form->addRow(QStringLiteral("&říkat údaj"), reading);
  form->addRow(QStringLiteral("&jak často"), pace);
  layout->addLayout(form);
  message = new vcl::TNotice(QStringLiteral("zpráva"));
  message->setWordWrap(true);
  layout->addWidget(message);
  close = new QPushButton(QStringLiteral("Zavří&t"));
  close->setAutoDefault(false);
  layout->addWidget(close, 0, Qt::AlignRight);
  // Connected only after both lists are filled, or addItem and setCurrentIndex would run Apply
  // during construction.
  connect(reading, &QComboBox::currentIndexChanged, this, &TalkingMeterDialog::Apply);
  connect(pace, &QComboBox::currentIndexChanged, this, &TalkingMeterDialog::Apply);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void TalkingMeterDialog::Apply() {
  const Choice& choice = kReadings[reading->currentIndex()];
  if (meter_.Speak(choice.row, kPaces[pace->currentIndex()].everyMs)) return message->Say(QString());
  message->Say(QStringLiteral("Hlasový výstup nejde: %1").arg(meter_.Error()));
  reading->setCurrentIndex(0);
}

tools::TalkingMeter& WindowTalkingMeter(TForm1& form) {
  auto* meter = form.findChild<tools::TalkingMeter*>();
  if (meter) return *meter;
  meter = new tools::TalkingMeter(&form);
  // Connected only on creation, so repeated calls do not feed Take twice per measurement.
  QObject::connect(form.Engine.get(), &instrument::Instrument::Measured, meter, &tools::TalkingMeter::Take);
  return *meter;
}

TalkingMeterDialog* OpenTalkingMeterDialog(TForm1& form) {
  static QPointer<TalkingMeterDialog> open;
  // The QPointer turns null once the closed dialog is deleted, and the next call builds a new one.
  if (!open) open = new TalkingMeterDialog(&form, WindowTalkingMeter(form));
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace ui
