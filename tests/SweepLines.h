// `kavolt --sweep` run from a test, and its CSV lines read back field by field.
#pragma once

#include <QProcess>
#include <QStringList>
#include <optional>

namespace testsweep {

inline const QString kHeader =
    "frequency_Hz,yellow_V,blue_V,ratio_dB,phase_deg,valid,yellow_over_range,blue_over_range,calibrated";

struct Line {
  int frequencyHz = 0;
  double yellowV = 0, blueV = 0;
  std::optional<double> ratioDb, phaseDeg;
  bool valid = false, yellowOver = false, blueOver = false, calibrated = false;
};

struct Run {
  int exitCode = -1;
  QStringList lines;  // standard output, the header included
  QList<Line> points;
  QString errors;
};

// The points of the lines after the header; a malformed line is left out (the count shows it).
inline QList<Line> Parse(const QStringList& lines) {
  QList<Line> points;
  for (const QString& text : lines.mid(1)) {
    const QStringList f = text.split(',');
    if (f.size() != 9) continue;
    Line p;
    p.frequencyHz = f[0].toInt();
    p.yellowV = f[1].toDouble();
    p.blueV = f[2].toDouble();
    if (!f[3].isEmpty()) p.ratioDb = f[3].toDouble();
    if (!f[4].isEmpty()) p.phaseDeg = f[4].toDouble();
    p.valid = f[5] == "1";
    p.yellowOver = f[6] == "1";
    p.blueOver = f[7] == "1";
    p.calibrated = f[8] == "1";
    points.append(p);
  }
  return points;
}

inline Run Sweep(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                 int timeoutMs = 300000) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, QStringList{"--sweep"} + arguments);
  if (!process.waitForFinished(timeoutMs)) process.kill();
  process.waitForFinished();
  Run run;
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  run.points = Parse(run.lines);
  run.errors = QString::fromUtf8(process.readAllStandardError());
  return run;
}

}  // namespace testsweep
