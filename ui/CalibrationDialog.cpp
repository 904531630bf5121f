/*
 * Lets the user calibrate each row against a multimeter, with the live reading beside the field
 * for the true voltage. Calibrate checks the text and starts a measurement; its outcome comes back
 * through the Finished signal to Told, which reports a refusal or the new factor, or has Ask put
 * an implausible factor to the user. That answer ends in Confirm or Discard. The engine's signals
 * refresh the readings and device names meanwhile, and messages pass through Tell. The engine must
 * outlive the dialog, which holds a reference to it.
 */
#include "ui/CalibrationDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "instrument/PlausibleFactor.h"
#include "measure/Calibration.h"
#include "vcl/ScreenReaderEvents.h"
#include "vcl/SpokenReading.h"

namespace ui {

namespace {

// The text of each refusal, and how to put it right.
QString RefusalText(measure::Refusal refusal) {
  // Without a default case, a compiler that warns about unhandled enumerators points at a refusal
  // added without a text. None yields an empty string.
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
  // "0,5 V" loses its V, is trimmed again and read as 0.5. "500 mV" loses only the V, and the "500
  // m" left over is no number, so millivolts are not mistaken for volts. Zero and negative numbers
  // pass here.
  text = text.trimmed();
  if (text.endsWith('V', Qt::CaseInsensitive)) text.chop(1);
  bool ok = false;
  const double value = text.trimmed().replace(',', '.').toDouble(&ok);
  return ok ? std::optional<double>(value) : std::nullopt;
}

using instrument::Entry;

// A factor in a Czech sentence: four decimals after a decimal comma ("činitel 1,1001").
QString CzechFactor(double factor) { return QString::number(factor, 'f', 4).replace('.', ','); }

QString Named(const QString& device) { return device.isEmpty() ? QStringLiteral("(bez názvu)") : device; }

}  // namespace

CalibrationDialog::CalibrationDialog(QWidget* parent, instrument::Instrument& engine)
    : QDialog(parent), engine_(engine), calibration_(engine) {
  setWindowTitle(QStringLiteral("kalibrace"));
  // Closing destroys the dialog, so a pointer to it must not be kept past that;
  // OpenCalibrationDialog holds a QPointer for this reason.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  devices_ = new QLabel;
  devices_->setWordWrap(true);
  layout->addWidget(devices_);
  ShowDevices();
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("ukazuje KAVOLT")), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("ukazuje multimetr [V]")), 0, 2);
  int line = 1;
  for (const instrument::RowSpec& entry : instrument::Rows())
    rows[entry.row] = AddRow(grid, line++, entry.row);
  layout->addLayout(grid);
  message = new vcl::TNotice(QStringLiteral("zpráva"));
  message->setWordWrap(true);
  // Room for the longest message, so that the dialog does not jump when one comes.
  message->setMinimumHeight(3 * message->fontMetrics().lineSpacing());
  message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(message);
  auto* buttons = new QHBoxLayout;
  factory = new QPushButton(QStringLiteral("&Výchozí hodnoty"));
  close = new QPushButton(QStringLiteral("Zavří&t"));
  for (QPushButton* b : {factory, close}) {
    // Push buttons in a QDialog are auto-default, so Enter in a voltage field would also click one
    // of them, possibly the one that forgets the calibration. Enter is meant for the field's own
    // returnPressed.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(factory, &QPushButton::clicked, this, [this] {
    engine_.ForgetCalibration();
    Tell(QStringLiteral("Obnoveny výchozí hodnoty: přístroje ukazují bez kalibrace."));
  });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(&engine_, &instrument::Instrument::Measured, this, &CalibrationDialog::ShowReadings);
  connect(&calibration_, &instrument::Calibration::Finished, this, &CalibrationDialog::Told);
  // Comes after the calibration's own message: where a damaged file was kept, or why a
  // factor was not saved.
  connect(&engine_, &instrument::Instrument::CalibrationNotice, this, [this](const QString& text) {
    Tell(message->text().isEmpty() ? text : message->text() + '\n' + text);
  });
  // Shows the readings under the new factors at once instead of waiting for the next Measured.
  connect(&engine_, &instrument::Instrument::CalibrationChanged, this, [this] {
    ShowDevices();
    ShowReadings(engine_.Current());
  });
  // Has to come before the width is fixed, so that the size hint counts the readings' texts.
  ShowReadings(engine_.Current());
  // Its width stays while messages of other lengths come and go.
  setFixedWidth(sizeHint().width());
}

void CalibrationDialog::ShowDevices() {
  // Both names go into one arg call, which replaces the markers in a single pass; a device name
  // that itself contains "%2" is left as it is.
  devices_->setText(
      QStringLiteral("Přiveďte na vstup ustálený střídavý signál, změřte jeho efektivní napětí multimetrem, "
                     "zadejte je ve voltech a stiskněte „Kalibrovat“. Kalibrace platí pro zařízení, které je "
                     "právě používáno:\nvstup %1, výstup %2")
          .arg(Named(engine_.CaptureDevice()), Named(engine_.PlaybackDevice())));
}

CalibrationDialog::Row CalibrationDialog::AddRow(QGridLayout* grid, int line, instrument::Row id) {
  const QString accessibleName = QString::fromUtf8(Entry(id).accessibleName);
  auto* label = new QLabel(QString::fromUtf8(Entry(id).dialogLabel));
  // The second member stays null until the label has its object name, because the SpokenReading
  // made below is given that name.
  Row row{new QLabel, nullptr, new QLineEdit, new QPushButton(QStringLiteral("Kalibrovat"))};
  label->setBuddy(row.trueVolts);
  row.reading->setObjectName(QStringLiteral("%1 ukazuje").arg(accessibleName));
  row.spoken = new vcl::SpokenReading(*row.reading, row.reading->objectName(), {});
  row.trueVolts->setAccessibleName(
      QStringLiteral("%1: napětí podle multimetru ve voltech").arg(accessibleName));
  row.calibrate->setAccessibleName(QStringLiteral("Kalibrovat %1").arg(accessibleName));
  row.calibrate->setAutoDefault(false);
  grid->addWidget(label, line, 0);
  grid->addWidget(row.reading, line, 1);
  grid->addWidget(row.trueVolts, line, 2);
  grid->addWidget(row.calibrate, line, 3);
  connect(row.calibrate, &QPushButton::clicked, this, [this, id] { Calibrate(id); });
  connect(row.trueVolts, &QLineEdit::returnPressed, this, [this, id] { Calibrate(id); });
  return row;
}

// A screen reader says each message as it comes, and finds the readings in their names.
void CalibrationDialog::Tell(const QString& text) { message->Say(text); }

void CalibrationDialog::Show(const Row& row, const QString& text) {
  row.reading->setText(text);
  row.spoken->Set(text);
}

void CalibrationDialog::ShowReadings(const instrument::Reading& reading) {
  for (const instrument::RowSpec& entry : instrument::Rows()) {
    const instrument::RowReading& r = reading.rows[entry.row];
    const QString text = QString::fromStdString(r.text);
    // The overload note is part of the text, so Show hands it to the screen reader's side as well.
    Show(rows[entry.row], r.overRange ? text + QStringLiteral("  přebuzeno") : text);
  }
}

void CalibrationDialog::Calibrate(instrument::Row id) {
  const Row& row = rows[id];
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
  // reject() emits finished at once, so the handler set in Ask runs before Start and can still
  // discard the old factor. The checks above return earlier, so a mistyped voltage leaves an open
  // question alone.
  if (question_) question_->reject();  // a new calibration drops the one asked about
  calibration_.Start(id, *volts);
  // If the calibration has already ended inside Start, Measuring() is false and the message Told
  // has put up is not overwritten.
  if (calibration_.Measuring())
    Tell(QStringLiteral("Měřím %1…").arg(QString::fromUtf8(Entry(id).accessibleName)));
}

void CalibrationDialog::Told(const instrument::Calibration::Outcome& outcome) {
  if (outcome.noSound) return Tell(QStringLiteral("Ze vstupu nepřichází zvuk; kalibrace neproběhla."));
  // A row without a channel is the generator, for which the general advice to feed a stronger
  // signal to the input would be wrong.
  if (outcome.refusal == measure::Refusal::TooSmall && !Entry(outcome.row).channel)
    return Tell(QStringLiteral("Generátor je ztlumený. Nastavte amplitudu větší než nula."));
  if (outcome.refusal != measure::Refusal::None) return Tell(RefusalText(outcome.refusal));
  // Must be tested before the success message: this factor is not saved until the user agrees.
  if (outcome.unconfirmed) return Ask(outcome);
  Tell(QStringLiteral("%1 kalibrován (činitel %2).")
           .arg(QString::fromUtf8(Entry(outcome.row).calibratedName))
           .arg(CzechFactor(outcome.factor)));
}

// Not exec(): the readings go on while the question is open, and a nested loop would let a
// second calibration start under it.
void CalibrationDialog::Ask(const instrument::Calibration::Outcome& outcome) {
  Tell({});
  auto* box = new QMessageBox(
      QMessageBox::Question, QStringLiteral("kalibrace"),
      instrument::ImplausibleFactorQuestion(outcome.trueVolts, outcome.readingVolts, outcome.factor),
      QMessageBox::Yes | QMessageBox::No, this);
  box->button(QMessageBox::Yes)->setText(QStringLiteral("&Ano"));
  box->button(QMessageBox::No)->setText(QStringLiteral("&Ne"));
  // Enter and Escape both mean No, so an implausible factor is saved only by choosing Yes.
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [this, box] {
    // Anything but a click on Yes counts as No, including Escape and the reject() in Calibrate,
    // after which there is no clicked Yes button.
    if (box->clickedButton() == box->button(QMessageBox::Yes)) return calibration_.Confirm();
    if (!calibration_.Unconfirmed()) return;  // dropped by a newer calibration
    calibration_.Discard();
    Tell(QStringLiteral("Kalibrace zrušena, činitel nebyl uložen."));
  });
  question_ = box;
  box->open();
}

CalibrationDialog* OpenCalibrationDialog(QWidget* parent, instrument::Instrument& engine) {
  // The pointer turns null when the closed dialog is deleted, and the next call then builds a new
  // one. While a dialog is open, `parent` and `engine` are ignored and the existing one comes to
  // the front.
  static QPointer<CalibrationDialog> open;
  if (!open) open = new CalibrationDialog(parent, engine);
  open->show();
  open->raise();
  open->activateWindow();
  return open;
}

}  // namespace ui
