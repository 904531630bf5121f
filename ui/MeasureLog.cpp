#include "ui/MeasureLog.h"

#include <QMessageBox>
#include <cstdio>

#include "common/Messages.h"
#include "generator/Sine.h"
#include "ui/CalibrationStore.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace ui {

void SetUpCapture(audioio::TAudioIn& in) {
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
  if (!read_ || source != source_ || sink != sink_) {
    calibration_ = LoadCalibration(QString::fromStdString(source), QString::fromStdString(sink));
    source_ = source;
    sink_ = sink;
    read_ = true;
  }
  return calibration_;
}

MeasureLog::MeasureLog(const std::string& path, QWidget* window) : window_(window) {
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
  reading.sourceMv =
      measure::Calibrated(static_cast<double>(generator::SetMillivolts(f.Amplitude)), calibration.source);
  reading.frequencyHz = f.Frequency;
  if (!file_.Write(measure::CsvLine(measure::Now(), reading)) && !told_) Tell(file_.Error());
}

void MeasureLog::Tell(const std::string& error) {
  told_ = true;
  std::fprintf(stderr, "kavolt: %s\n", kavolt::Say(kavolt::kLogUnwritable, error).c_str());
  std::fflush(stderr);
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("KAVOLT"),
                      QStringLiteral("Záznam měření nelze zapsat: %1\nPřístroje měří dál bez záznamu.")
                          .arg(QString::fromStdString(error)),
                      QMessageBox::Ok, window_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->setObjectName(QStringLiteral("MeasureLogError"));
  box->show();
}

}  // namespace ui
