/*
 * Calibrates one row against a voltage given on the command line and turns the outcome into an
 * exit status. The streams the row needs are opened first, then the calibration is started by an
 * event: the first live reading for an input row, the output's stream start for the generator's
 * own row. Its Finished signal leads either to a printed factor or to a worded refusal, and both
 * end the event loop. A factor outside the plausible span comes back unconfirmed and is taken only
 * when forced.
 */
#include "app/CalibrateCommand.h"

#include <QCoreApplication>
#include <QTimer>

#include "app/Headless.h"
#include "app/Output.h"
#include "app/Signals.h"
#include "common/Messages.h"
#include "common/Numeric.h"
#include "instrument/Calibration.h"
#include "instrument/Instrument.h"
#include "instrument/PlausibleFactor.h"

namespace app {

namespace {

// What the generator plays without --generate: the window's setting at start-up.
const Generate kWindowStart{3000, 50, std::nullopt, false};
// The output's device is known once it plays; a server that never answers is not waited
// on for ever.
constexpr int kOutputWaitMs = 8000;

// Why a calibration was refused, in the locale's language.
std::string RefusalWords(const instrument::Calibration::Outcome& outcome) {
  using measure::Refusal;
  switch (outcome.refusal) {
    case Refusal::NotPositive:
      return kavolt::Say("napětí musí být větší než nula", "the voltage must be above zero");
    case Refusal::TooFarOff:
      return kavolt::Say("zadané napětí se od měření liší víc než dvacetkrát (zadávejte volty, ne milivolty)",
                         "the voltage given differs from the reading by more than 20 times (give volts, not "
                         "millivolts)");
    case Refusal::Clipped:
      return kavolt::Say("vstup je přebuzený; snižte úroveň signálu",
                         "the input is clipped; lower the signal's level");
    case Refusal::TooSmall:
      // A row without a capture channel is the generator, where a reading that is too small means
      // amplitude 0 and not a missing signal.
      if (!instrument::Entry(outcome.row).channel)
        return kavolt::Say("generátor je ztlumený (amplituda 0)", "the generator is muted (amplitude 0)");
      return kavolt::Say("signál je příliš slabý nebo chybí", "the signal is too weak or missing");
    case Refusal::Unsteady:
      return kavolt::Say("signál kolísá; kalibrujte na ustáleném signálu",
                         "the signal is unsteady; calibrate on a steady one");
    case Refusal::None:
      break;
  }
  return {};
}

// A factor outside the plausible span, said with the numbers it came from.
std::string ImplausibleWords(const instrument::Calibration::Outcome& outcome) {
  // The numbers are put into both language forms below with the one decimal mark the locale calls
  // for, since only the form of that locale is shown.
  const QChar decimal = kavolt::CzechLocale() ? ',' : '.';
  const auto volts = [decimal](double v) { return instrument::QuestionVolts(v, decimal).toStdString(); };
  const std::string low = volts(instrument::kLowestPlausibleFactor),
                    high = volts(instrument::kHighestPlausibleFactor),
                    factor = instrument::QuestionFactor(outcome.factor, decimal).toStdString();
  return kavolt::Say(
      "zadali jste " + volts(outcome.trueVolts) + " V, přístroj ukazuje " + volts(outcome.readingVolts) +
          " V: činitel " + factor + " leží mimo rozsah " + low + " až " + high +
          ", který skutečné linkové vstupy a výstupy potřebují (zkontrolujte zapojení, "
          "kanál a rozsah multimetru); přijme jej --force",
      "you gave " + volts(outcome.trueVolts) + " V, the instrument reads " + volts(outcome.readingVolts) +
          " V: the factor " + factor + " lies outside " + low + " to " + high +
          ", the span real line inputs and outputs need (check the wiring, the channel and "
          "the multimeter's range); --force takes it");
}

}  // namespace

int RunCalibrate(const Plan& plan, int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  EndOnSignals endOnSignals([](int signal) { QCoreApplication::exit(kExitSignalBase + signal); });
  instrument::Instrument engine;
  const instrument::Row row = plan.calibrate.row;
  const bool input = instrument::Entry(row).channel != nullptr;
  // The source row cannot be calibrated in silence, so it plays even without --generate. An input
  // row plays only when asked to, for instance through a loop cable.
  const bool plays = plan.generate.has_value() || !input;
  engine.SetGenerating(plays);
  if (plays) {
    const Generate g = plan.generate.value_or(kWindowStart);
    // The setting is handed over before the output opens, so the stream starts with the amplitude
    // and frequency the calibration is to be held against.
    Play(engine, g);
    if (!engine.Out().Start()) {
      Say(kavolt::Say("zvukový výstup nelze otevřít: ", "the sound output cannot be opened: ") +
          Reason(engine.Out()));
      return kExitNoSound;
    }
  }
  if (input && !engine.In().Start()) {
    Say(kavolt::Say("žádný zvukový vstup: ", "no sound input: ") + Reason(engine.In()));
    return kExitNoSound;
  }
  engine.ReloadCalibration();

  instrument::Calibration calibration(engine);
  const bool force = plan.calibrate.force;
  QObject::connect(
      &calibration, &instrument::Calibration::Finished,
      [&calibration, force](const instrument::Calibration::Outcome& outcome) {
        if (outcome.noSound) {
          Say(kavolt::Say("ze vstupu nepřichází zvuk; kalibrace neproběhla",
                          "no sound comes from the input; nothing was calibrated"));
          return QCoreApplication::exit(kExitNoSound);
        }
        // This has to be looked at before Calibrated(): an unconfirmed outcome is a question and
        // not yet a result. Confirm() answers it and brings this handler a second outcome, which
        // then takes the printing path.
        if (outcome.unconfirmed) {
          if (force) return calibration.Confirm();  // Finished again, calibrated
          Say(kavolt::Say("kalibrace odmítnuta: ", "calibration refused: ") + ImplausibleWords(outcome));
          return QCoreApplication::exit(kExitRefused);
        }
        if (!outcome.Calibrated()) {
          Say(kavolt::Say("kalibrace odmítnuta: ", "calibration refused: ") + RefusalWords(outcome));
          return QCoreApplication::exit(kExitRefused);
        }
        // The dash keeps the printed line at three fields when the device has no name, so a script
        // can split it at the spaces in either case.
        const std::string device = outcome.device.isEmpty() ? "-" : outcome.device.toStdString();
        const auto end = Print(std::string(instrument::Entry(outcome.row).key) + ' ' +
                               kavolt::CsvNumber(outcome.factor, 1, 6) + ' ' + device + '\n');
        QCoreApplication::exit(end.value_or(0));
      });
  // An input row: on the buffers from the first one the input delivers on, as in the
  // window, where the input runs before the dialog opens.
  bool started = false;
  QObject::connect(&engine, &instrument::Instrument::Measured, [&](const instrument::Reading& reading) {
    // The flag is set before Start, so later readings cannot begin the calibration again. For the
    // source row this handler does nothing, as its start hangs on the output and not on captured
    // buffers.
    if (!input || started || !reading.live) return;
    started = true;
    calibration.Start(row, plan.calibrate.volts);
  });
  if (input) return RunUntilExit(engine);

  // The source: once its output plays, so that the factor belongs to the device it plays on.
  const auto begin = [&] {
    // Both the StreamStarted signal and the queued call below can arrive; the first one starts the
    // calibration and the other returns here.
    if (started) return;
    started = true;
    engine.ReloadCalibration();
    calibration.Start(row, plan.calibrate.volts);
  };
  QObject::connect(&engine.Out(), &audioio::TAudioIO::StreamStarted, begin);
  // An output that is already running may have sent its signal before the connection was made. The
  // zero timer delays the call until the event loop runs, because an exit() made before exec()
  // would have no effect.
  if (engine.Out().Running()) QTimer::singleShot(0, begin);  // it answered within its start
  QObject::connect(&engine.Out(), &audioio::TAudioIO::StreamFailed, [&] {
    Say(kavolt::Say("zvukový výstup nelze otevřít: ", "the sound output cannot be opened: ") +
        Reason(engine.Out()));
    QCoreApplication::exit(kExitNoSound);
  });
  QTimer::singleShot(kOutputWaitMs, [] {
    Say(kavolt::Say("zvukový výstup se nerozběhl", "the sound output did not start"));
    QCoreApplication::exit(kExitNoSound);
  });
  // The source needs no captured sound, so this path runs the loop itself instead of going through
  // RunUntilExit as the input rows do, and stops the output afterwards.
  const int status = QCoreApplication::exec();
  engine.Out().Stop();
  return status;
}

}  // namespace app
