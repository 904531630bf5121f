/*
 * Sets the sound formats, finds the calibration for a pair of devices and appends measurements to
 * the CSV log. With a window, Add measures the stored buffer, fills in the generator's setting and
 * hands the line to Append; a run without one calls Append itself. Append reports through Tell
 * only when writing starts to fail or works again, so a lasting failure doesn't repeat its message
 * with every buffer.
 */
#include "ui/MeasureLog.h"

#include <QMessageBox>
#include <cstdio>

#include "generator/Sine.h"
#include "ui/CalibrationStore.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/LogDisk.h"

namespace ui {

void SetUpCapture(audioio::TAudioIn& in) {
  // In bytes, unlike the frame rate below: at 4 bytes a stereo frame this is 11025 frames.
  in.SetBufferSize(44100);
  in.SetNumBuffers(2);
  in.SetFrameRate(44100);
  in.SetStereo(true);
  in.SetQuantization(16);
}

void SetUpOutput(audioio::TAudioOut& out) { out.SetFrameRate(22050); }

const measure::Calibration& CalibrationInUse::For(const audioio::TAudioIn& in,
                                                  const audioio::TAudioOut* out) {
  const std::string source = in.DeviceName(), sink = out ? out->DeviceName() : std::string();
  // `read_` forces the first lookup even if both names are empty and so equal the initial members.
  // The returned reference shows the new factors after a later change of device.
  if (!read_ || source != source_ || sink != sink_) {
    calibration_ = LoadCalibration(QString::fromStdString(source), QString::fromStdString(sink));
    source_ = source;
    sink_ = sink;
    read_ = true;
  }
  return calibration_;
}

MeasureLog::MeasureLog(const std::string& path, QWidget* window, std::unique_ptr<measure::LogStorage> storage)
    : file_(storage ? std::move(storage) : std::make_unique<LogDisk>()), window_(window) {
  // Tried only here: after a failed open, Add and Append return at once and nothing more is
  // reported.
  open_ = file_.Open(path, measure::CsvHeader());
  if (!open_) Tell(file_.Error());
}

void MeasureLog::Add(TForm1& f) {
  if (!open_) return;
  // The window's own factors: the log says "calibrated" exactly when the window does.
  const measure::Calibration& calibration = f.Calibration;
  measure::Reading reading = measure::MeasureBuffer(
      f.SampleStore, f.AudioIn1->BufferSize(), {f.YellowSamples, f.YellowSquareSums, f.YellowPass},
      {f.BlueSamples, f.BlueSquareSums, f.BluePass}, calibration);
  // Computed from the amplitude setting, not measured from the input.
  reading.sourceMv =
      measure::Calibrated(static_cast<double>(generator::SetMillivolts(f.Amplitude)), calibration.source);
  reading.frequencyHz = f.Frequency;
  Append(measure::CsvLine(measure::Now(), reading));
}

void MeasureLog::Append(const std::string& line) {
  if (!open_) return;
  file_.Write(line);
  switch (file_.LastChange()) {
    case measure::LogFile::Change::None:
      break;
    case measure::LogFile::Change::Failing:
      Tell(file_.Error());
      break;
    case measure::LogFile::Change::Resumed:
      Tell({});
      break;
  }
}

void MeasureLog::Tell(const std::string& error) {
  const std::string lost = std::to_string(file_.Lost());
  if (!error.empty())
    std::fprintf(stderr, "kavolt: the measurement log cannot be written: %s; measuring goes on\n",
                 error.c_str());
  else
    std::fprintf(stderr, "kavolt: the measurement log is written again; lines missing from it: %s\n",
                 lost.c_str());
  std::fflush(stderr);
  if (!window_) return;
  const QString text =
      !error.empty()
          ? QStringLiteral(
                "Záznam měření nelze zapsat: %1\nPřístroje měří dál bez záznamu, dokud ho nepůjde zapsat.")
                .arg(QString::fromStdString(error))
          : QStringLiteral("Záznam měření se opět zapisuje.\nChybějících řádků: %1")
                .arg(QString::fromStdString(lost));
  // One box at a time: a later change replaces the text of a box still open.
  auto* box = window_->findChild<QMessageBox*>(QStringLiteral("MeasureLogError"));
  // A closed box deletes itself, so the next report finds none and builds a new one.
  if (!box) {
    box = new QMessageBox(QMessageBox::Warning, QStringLiteral("KAVOLT"), text, QMessageBox::Ok, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Non-modal, so show() returns at once and measuring goes on behind the box.
    box->setModal(false);
    box->setObjectName(QStringLiteral("MeasureLogError"));
  }
  box->setText(text);
  box->show();
}

}  // namespace ui
