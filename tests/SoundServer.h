// Helpers for tests that need the test sound server started by scripts/test, and a
// private server of a test's own for tests that kill it.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace testsound {

// True where scripts/test has started the test sound server.
inline bool Configured() { return qEnvironmentVariableIsSet("KAVOLT_TEST_SOUND_SERVER"); }

#define KAVOLT_REQUIRE_SOUND_SERVER()                                          \
  do {                                                                         \
    if (!testsound::Configured())                                              \
      QSKIP(                                                                   \
          "no test sound server configured (scripts/test starts one and sets " \
          "KAVOLT_TEST_SOUND_SERVER)");                                        \
  } while (0)

// Runs a sound tool (pactl, pacat, sox) and returns its exit code.
inline int Run(const QString& program, const QStringList& arguments, int timeoutMs = 10000) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(timeoutMs)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

inline bool SetDefaultSource(const QString& name) { return Run("pactl", {"set-default-source", name}) == 0; }

// Runs the event loop (idle event included, unlike QTest::qWait) until `done` holds or
// the time runs out.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || clock.elapsed() > timeoutMs) loop.quit();
  });
  poll.start(20);
  if (!done()) loop.exec();
  return done();
}

// Stereo frames played at 44100 frames/s into the test server's injection sink
// (kavolt_inject, read as kavolt_inject_in), as from a sound card wired to the input, for
// as long as the object lives (or until they end). The first sample of each frame is the
// left one (yellow).
class Injection {
 public:
  using Channel = std::function<std::int16_t(int frame)>;
  // `frames` frames, each made of the two channels' samples at its index.
  Injection(int frames, const Channel& left, const Channel& right) {
    std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(frames));
    for (int n = 0; n < frames; ++n) {
      samples[2 * static_cast<std::size_t>(n)] = left(n);
      samples[2 * static_cast<std::size_t>(n) + 1] = right(n);
    }
    Play(samples);
  }
  // Interleaved frames, played in order.
  explicit Injection(const std::vector<std::int16_t>& samples) { Play(samples); }
  ~Injection() { Stop(); }
  // Nothing more is played.
  void Stop() {
    pacat_.kill();
    pacat_.waitForFinished();
  }
  // The frames were written and the player started.
  bool ok() const { return ok_; }

 private:
  void Play(const std::vector<std::int16_t>& samples) {
    const QString path = dir_.filePath("signal.raw");
    QFile file(path);
    const auto bytes = static_cast<qint64>(samples.size() * sizeof(std::int16_t));
    // The machine's byte order is the format's: the tests run on little-endian machines.
    ok_ = file.open(QIODevice::WriteOnly) &&
          file.write(reinterpret_cast<const char*>(samples.data()), bytes) == bytes && file.flush();
    file.close();
    pacat_.start("pacat", {"--playback", "--device=kavolt_inject", "--raw", "--format=s16le", "--rate=44100",
                           "--channels=2", path});
    ok_ = ok_ && pacat_.waitForStarted();
  }

  QTemporaryDir dir_;
  QProcess pacat_;
  bool ok_ = false;
};

// `seconds` of a stereo tone for an Injection, both channels alike: peak (sin x + h2
// sin(2x + 0.2) + h3 sin(3x + 0.4)) at `frequency` (x = 2 pi frequency t), rounded to
// the nearest count: a tone whose harmonics, and so its THD, the test knows exactly.
inline std::vector<std::int16_t> ToneWithHarmonics(double frequency, double peak, double h2, double h3,
                                                   int seconds) {
  const int frames = seconds * 44100;
  std::vector<std::int16_t> samples(2 * static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n) {
    const long double x = 2 * std::numbers::pi_v<long double> * frequency * n / 44100;
    const long double s = peak * (std::sin(x) + h2 * std::sin(2 * x + 0.2L) + h3 * std::sin(3 * x + 0.4L));
    samples[2 * static_cast<std::size_t>(n)] = samples[2 * static_cast<std::size_t>(n) + 1] =
        static_cast<std::int16_t>(std::nearbyint(static_cast<double>(s)));
  }
  return samples;
}

// A private PulseAudio server with one null sink (the default output) and its monitor
// remapped as the default input. PULSE_SERVER is pointed at it while it exists.
class PrivateServer {
 public:
  PrivateServer() : previous_(qgetenv("PULSE_SERVER")) {
    const QString config = dir_.filePath("server.pa");
    QFile file(config);
    file.open(QIODevice::WriteOnly);
    file.write(
        QString("load-module module-native-protocol-unix auth-anonymous=1 socket=%1\n"
                "load-module module-null-sink sink_name=private_loop rate=44100 channels=2\n"
                "load-module module-remap-source master=private_loop.monitor source_name=private_in "
                "source_properties=device.description=KAVOLT_test_input\n"
                "load-module module-null-sink sink_name=private_other rate=44100 channels=2\n"
                "load-module module-remap-source master=private_other.monitor source_name=private_other_in "
                "source_properties=device.description=KAVOLT_test_input\n"
                "set-default-sink private_loop\nset-default-source private_in\n")
            .arg(Socket())
            .toUtf8());
    file.close();
    QDir(dir_.path()).mkpath("home");
    qputenv("PULSE_SERVER", ("unix:" + Socket()).toUtf8());
  }
  ~PrivateServer() {
    Kill();
    if (previous_.isEmpty())
      qunsetenv("PULSE_SERVER");
    else
      qputenv("PULSE_SERVER", previous_);
  }
  QString Socket() const { return dir_.filePath("native"); }

  bool Start() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", dir_.filePath("home"));
    env.insert("XDG_RUNTIME_DIR", dir_.filePath("home"));
    env.insert("PULSE_RUNTIME_PATH", dir_.filePath("home"));
    env.insert("PULSE_STATE_PATH", dir_.filePath("home"));
    server_.setProcessEnvironment(env);
    server_.start("pulseaudio", {"-n", "-F", dir_.filePath("server.pa"), "--daemonize=no",
                                 "--exit-idle-time=-1", "--use-pid-file=no", "--disallow-exit",
                                 "--log-target=file:" + dir_.filePath("server.log")});
    if (!server_.waitForStarted()) return false;
    return WaitFor([] { return Run("pactl", {"info"}, 2000) == 0; }, 10000);
  }

  // Freezes and thaws the server (SIGSTOP / SIGCONT): it keeps its socket but answers nothing.
  void Freeze() { ::kill(static_cast<pid_t>(server_.processId()), SIGSTOP); }
  void Thaw() { ::kill(static_cast<pid_t>(server_.processId()), SIGCONT); }

  void Kill() {
    if (server_.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(server_.processId()), SIGKILL);
    Thaw();
    server_.waitForFinished();
    QFile::remove(Socket());
  }

 private:
  QTemporaryDir dir_{"/tmp/kvp.XXXXXX"};
  QProcess server_;
  QByteArray previous_;
};

}  // namespace testsound
