// What the window and the measuring run without a window share beyond measure/: the
// sound settings, the calibration in use, and the measurement log of `kavolt --log FILE`.
#pragma once

#include <QString>
#include <memory>
#include <string>

#include "audioio/TAudioIn.h"
#include "audioio/TAudioOut.h"
#include "measure/Calibration.h"
#include "measure/LogFile.h"
#include "measure/LogLine.h"

class QWidget;
class TForm1;

namespace ui {

// Capture: 44100-byte buffers (0.25 s of 16-bit stereo at 44100 frames/s), 2 in rotation.
void SetUpCapture(audioio::TAudioIn& in);
// Output: mono 16-bit at 22050 frames/s in the component's default buffers.
void SetUpOutput(audioio::TAudioOut& out);

// The calibration factors stored for the devices these components use (empty where none
// is stored: the readings are then the uncalibrated values). `out` may be nullptr when
// nothing plays. Looked up again only when a device name changes.
class CalibrationInUse {
 public:
  const measure::Calibration& For(const audioio::TAudioIn& in, const audioio::TAudioOut* out);

 private:
  bool read_ = false;
  std::string source_, sink_;
  measure::Calibration calibration_;
};

// The measurement log of `kavolt --log FILE`: one CSV line per capture buffer appended to
// a file (measure/LogFile.h says what it keeps). A file that cannot be opened or written
// is said on standard error, and in a Czech message box beside the window when there is
// one: once when it fails, and once more when writing works again, with the count of
// lines missing. Measuring goes on either way.
class MeasureLog {
 public:
  // `window` may be nullptr (the measuring run without one); `storage` is for tests.
  MeasureLog(const std::string& path, QWidget* window,
             std::unique_ptr<measure::LogStorage> storage = nullptr);
  // Window thread, right after a capture buffer was copied into the window's store:
  // measures it with the window's own arrays and appends its line.
  void Add(TForm1& form);
  // Appends a line made elsewhere (the measuring run without a window).
  void Append(const std::string& line);
  // The file cannot be written now (or could not be opened).
  bool Failed() const { return !open_ || !file_.Written(); }

 private:
  void Tell(const std::string& error);  // an error, or (empty) the end of a spell of failures
  measure::LogFile file_;
  QWidget* window_;
  bool open_ = false;
};

}  // namespace ui
