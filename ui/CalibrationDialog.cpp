#include "ui/CalibrationDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "meters/Ranging.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace ui {

namespace {

// The text of each refusal, and how to put it right.
QString RefusalText(measure::Refusal refusal) {
  switch (refusal) {
    case measure::Refusal::NotPositive:
      return QStringLiteral("Napětí musí být větší než nula.");
    case measure::Refusal::TooFarOff:
      return QStringLiteral(
          "Zadané napětí se od měření liší víc než dvacetkrát. Zkontrolujte jednotky "
          "(zadávejte volty, ne milivolty) a zapojení.");
    case measure::Refusal::Clipped:
      return QStringLiteral(
          "Vstup je přebuzený: signál dosahuje hranice rozsahu karty. Snižte úroveň "
          "signálu a kalibrujte znovu.");
    case measure::Refusal::TooSmall:
      return QStringLiteral("Signál je příliš slabý nebo chybí. Přiveďte na vstup silnější signál.");
    case measure::Refusal::Unsteady:
      return QStringLiteral("Signál kolísá. Kalibrujte na ustáleném signálu.");
    case measure::Refusal::None:
      break;
  }
  return {};
}

// The number in a field: volts with a decimal comma or point, an optional "V" after it.
std::optional<double> Volts(QString text) {
  text = text.trimmed();
  if (text.endsWith('V', Qt::CaseInsensitive)) text.chop(1);
  bool ok = false;
  const double value = text.trimmed().replace(',', '.').toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

// A factor in a Czech sentence: four decimals after a decimal comma ("činitel 1,1001").
QString CzechFactor(double factor) { return QString::number(factor, 'f', 4).replace('.', ','); }

const char* RowName(Factor f) {
  return f == Factor::Yellow ? "žlutý kanál" : f == Factor::Blue ? "modrý kanál" : "zdroj";
}

}  // namespace

CalibrationDialog::CalibrationDialog(TForm1& form) : QDialog(&form), form_(form), wait_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("kalibrace"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  auto* intro = new QLabel(
      QStringLiteral("Přiveďte na vstup ustálený střídavý signál, změřte jeho efektivní napětí multimetrem, "
                     "zadejte je ve voltech a stiskněte „Kalibrovat“. Kalibrace platí pro zařízení, které je "
                     "právě používáno:\nvstup %1, výstup %2")
          .arg(form.CalibrationSource.isEmpty() ? QStringLiteral("(bez názvu)") : form.CalibrationSource,
               form.CalibrationSink.isEmpty() ? QStringLiteral("(bez názvu)") : form.CalibrationSink));
  intro->setWordWrap(true);
  layout->addWidget(intro);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("ukazuje KAVOLT")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("ukazuje multimetr [V]")), 0, 2);
  yellow =
      AddRow(grid, 1, QStringLiteral("&levý kanál – žlutý"), QStringLiteral("žlutý kanál"), Factor::Yellow);
  blue = AddRow(grid, 2, QStringLiteral("&pravý kanál – modrý"), QStringLiteral("modrý kanál"), Factor::Blue);
  source =
      AddRow(grid, 3, QStringLiteral("&zdroj – výstup LINE OUT"), QStringLiteral("zdroj"), Factor::Source);
  layout->addLayout(grid);
  message = new QLabel;
  message->setWordWrap(true);
  // Room for the longest message, so that the dialog does not jump when one comes.
  message->setMinimumHeight(3 * message->fontMetrics().lineSpacing());
  message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  message->setAccessibleName(QStringLiteral("zpráva"));
  layout->addWidget(message);
  auto* buttons = new QHBoxLayout;
  factory = new QPushButton(QStringLiteral("&Výchozí hodnoty"));
  close = new QPushButton(QStringLiteral("Zavří&t"));
  for (QPushButton* b : {factory, close}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(factory, &QPushButton::clicked, this, [this] {
    ForgetCalibration(form_.CalibrationSource, form_.CalibrationSink);
    form_.ApplyCalibration();
    Tell(QStringLiteral("Obnoveny výchozí hodnoty: přístroje ukazují bez kalibrace."));
  });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(&form, &TForm1::BufferMeasured, this, &CalibrationDialog::TakeBuffer);
  wait_->setSingleShot(true);
  wait_->setInterval(kWaitMs);
  connect(wait_, &QTimer::timeout, this, [this] {
    measuring_.reset();
    Tell(QStringLiteral("Ze vstupu nepřichází zvuk; kalibrace neproběhla."));
  });
  ShowReadings();
  // Its width stays while messages of other lengths come and go.
  setFixedWidth(sizeHint().width());
}

CalibrationDialog::Row CalibrationDialog::AddRow(QGridLayout* grid, int line, const QString& name,
                                                 const QString& accessibleName, Factor f) {
  auto* label = new QLabel(name);
  Row row{new QLabel, new QLineEdit, new QPushButton(QStringLiteral("Kalibrovat"))};
  label->setBuddy(row.trueVolts);
  row.reading->setObjectName(QStringLiteral("%1 ukazuje").arg(accessibleName));
  row.trueVolts->setAccessibleName(
      QStringLiteral("%1: napětí podle multimetru ve voltech").arg(accessibleName));
  row.calibrate->setAccessibleName(QStringLiteral("Kalibrovat %1").arg(accessibleName));
  row.calibrate->setAutoDefault(false);
  grid->addWidget(label, line, 0);
  grid->addWidget(row.reading, line, 1);
  grid->addWidget(row.trueVolts, line, 2);
  grid->addWidget(row.calibrate, line, 3);
  connect(row.calibrate, &QPushButton::clicked, this, [this, f] { Calibrate(f); });
  connect(row.trueVolts, &QLineEdit::returnPressed, this, [this, f] { Calibrate(f); });
  return row;
}

// A screen reader finds the message and the readings in their names.
void CalibrationDialog::Tell(const QString& text) {
  message->setText(text);
  message->setAccessibleName(text.isEmpty() ? QStringLiteral("zpráva") : text);
}

void CalibrationDialog::Show(const Row& row, const QString& text) {
  row.reading->setText(text);
  row.reading->setAccessibleName(QStringLiteral("%1: %2").arg(row.reading->objectName(), text.trimmed()));
}

void CalibrationDialog::ShowReadings() {
  auto shown = [](const QString& text, bool over) {
    return over ? text + QStringLiteral("  přebuzeno") : text;
  };
  Show(yellow, shown(form_.Panel3->Caption(), form_.YellowOverRange && form_.InputLive()));
  Show(blue, shown(form_.Panel2->Caption(), form_.BlueOverRange && form_.InputLive()));
  Show(source, form_.Panel10->Caption());
}

void CalibrationDialog::Calibrate(Factor f) {
  const Row& row = f == Factor::Yellow ? yellow : f == Factor::Blue ? blue : source;
  const QString text = row.trueVolts->text().trimmed();
  if (text.isEmpty()) {
    Tell(QStringLiteral("Zadejte napětí, které ukazuje multimetr, ve voltech (například 0,5)."));
    return;
  }
  const std::optional<double> volts = Volts(text);
  if (!volts) {
    Tell(QStringLiteral("„%1“ není číslo. Zadejte napětí ve voltech, například 0,5.").arg(text));
    return;
  }
  if (f == Factor::Source) {
    double factor = 0;
    const measure::Refusal refusal =
        measure::SourceFactor(*volts, meters::SourceValue(form_.Amplitude), factor);
    if (refusal == measure::Refusal::TooSmall) {
      Tell(QStringLiteral("Generátor je ztlumený. Nastavte amplitudu větší než nula."));
      return;
    }
    if (refusal != measure::Refusal::None) return Tell(RefusalText(refusal));
    StoreFactor(f, form_.CalibrationSink, factor);
    form_.ApplyCalibration();
    ShowReadings();
    Tell(QStringLiteral("Zdroj kalibrován (činitel %1).").arg(CzechFactor(factor)));
    return;
  }
  if (!(*volts > 0)) return Tell(RefusalText(measure::Refusal::NotPositive));
  measuring_ = f;
  trueVolts_ = *volts;
  readings_.clear();
  clipped_ = false;
  wait_->start();
  Tell(QStringLiteral("Měřím %1…").arg(QString::fromUtf8(RowName(f))));
}

void CalibrationDialog::TakeBuffer() {
  ShowReadings();
  if (!measuring_) return;
  const bool yellowRow = *measuring_ == Factor::Yellow;
  readings_.push_back(yellowRow ? form_.YellowRawValue : form_.BlueRawValue);
  clipped_ = clipped_ || (yellowRow ? form_.YellowOverRange : form_.BlueOverRange);
  if (static_cast<int>(readings_.size()) >= kBuffersTaken) Finish();
}

void CalibrationDialog::Finish() {
  const Factor f = *measuring_;
  measuring_.reset();
  wait_->stop();
  double factor = 0;
  const measure::Refusal refusal = measure::InputFactor(trueVolts_, readings_, clipped_, factor);
  if (refusal != measure::Refusal::None) return Tell(RefusalText(refusal));
  StoreFactor(f, form_.CalibrationSource, factor);
  form_.ApplyCalibration();
  Tell(QStringLiteral("%1 kalibrován (činitel %2).")
           .arg(f == Factor::Yellow ? QStringLiteral("Žlutý kanál") : QStringLiteral("Modrý kanál"))
           .arg(CzechFactor(factor)));
}

CalibrationDialog* OpenCalibrationDialog(TForm1& form) {
  static QPointer<CalibrationDialog> open;
  if (!open) open = new CalibrationDialog(form);
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace ui
