// The settings file under damage, locks and odd files: what a save leaves on disk, byte
// for byte, what is said, and that the calling (window) thread is never held while the
// save waits; two processes saving factors of different devices at once keep them all.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <functional>

#include "instrument/CalibrationStore.h"

using instrument::Row;

namespace {

const QString kSource = QStringLiteral("alsa_input.usb-Card");
const QByteArray kSection = "[capture/" + QUrl::toPercentEncoding(kSource) + "]";

// The file's bytes, or "<missing>"; "<not a file>" for anything else in its place.
QByteArray OnDisk(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return "<missing>";
  if (!info.isFile()) return "<not a file>";
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// What the code writes to standard error while `run` runs (also from other threads).
QByteArray StandardError(const std::function<void()>& run) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  run();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::rewind(capture);
  QByteArray text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) text.append(buffer, n);
  std::fclose(capture);
  return text;
}

// Root reads any file: without this, "unreadable" could not be tested as root. The
// threads made afterwards (the store's) inherit it.
void DropFileOverride() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2] = {};
  if (syscall(SYS_capget, &header, data) != 0) return;
  for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    data[cap / 32].effective &= ~(1u << (cap % 32));
  syscall(SYS_capset, &header, data);
}

long long DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

void Age(const QString& path, int seconds) {
  const struct timespec old[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
  utimensat(AT_FDCWD, QFile::encodeName(path).constData(), old, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

class SettingsFileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    DropFileOverride();
    // Made on this thread, as the instrument makes it.
    connect(&instrument::Notices(), &instrument::CalibrationNotices::Said, this,
            [this](const QString& text) { notices_ << text; });
  }

  // Each row: the file (and its lock) as found, then a start's read, one calibration of
  // the yellow row, and a read again. The window thread runs a 5 ms timer meanwhile.
  void states_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("before");     // the settings file's bytes, if a file
    QTest::addColumn<QByteArray>("after");      // on disk once the save ended
    QTest::addColumn<QByteArray>("kept");       // the damaged copy beside it, if any
    QTest::addColumn<QString>("said");          // in what standard error says
    QTest::addColumn<double>("yellowAtStart");  // 0: the factory constant
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("longestSaveMs");  // the save, waiting for the lock included
    const QByteArray other = "[capture/other_card]\nyellow=1.5\nblue=0.8\n";
    QByteArray garbage;
    for (int i = 0; i < 300; ++i) garbage += char(0x80 + i % 128);
    const QByteArray ours = kSection + "\nyellow=1.1\n";
    QTest::newRow("damaged, with another card's section")
        << "file" << other + garbage << other + "\n" + ours << other + garbage << "is damaged (line 4)" << 0.0
        << true << 1000;
    QTest::newRow("none") << "none" << QByteArray() << ours << QByteArray() << "" << 0.0 << true << 1000;
    QTest::newRow("valid, with what the program does not know")
        << "file"
        << "; mine\n[window]\ngeometry = 1 2\n\n" + kSection + "\nblue=0.8\nfuture=x\n"
        << "; mine\n[window]\ngeometry = 1 2\n\n" + kSection + "\nblue=0.8\nfuture=x\nyellow=1.1\n"
        << QByteArray() << "" << 0.0 << true << 1000;
    QTest::newRow("fresh empty lock") << "fresh lock" << other << other + "\n" + ours << QByteArray() << ""
                                      << 0.0 << true << instrument::kStaleLockMs + 1000;
    QTest::newRow("old empty lock") << "old lock" << other << other + "\n" + ours << QByteArray() << "" << 0.0
                                    << true << 1000;
    QTest::newRow("lock of a dead PID")
        << "dead lock" << other << other + "\n" + ours << QByteArray() << "" << 0.0 << true << 1000;
    QTest::newRow("lock of a live PID") << "live lock" << other << other + "\n" + ours << QByteArray() << ""
                                        << 0.0 << true << instrument::kStaleLockMs + 1000;
    QTest::newRow("FIFO") << "fifo" << QByteArray() << QByteArray("<not a file>") << QByteArray()
                          << "is not a regular file but a FIFO" << 0.0 << false << 1000;
    QTest::newRow("link to /dev/zero")
        << "/dev/zero" << QByteArray() << QByteArray("<not a file>") << QByteArray()
        << "is not a regular file but a device" << 0.0 << false << 1000;
    QTest::newRow("directory") << "directory" << QByteArray() << QByteArray("<not a file>") << QByteArray()
                               << "is not a regular file but a folder" << 0.0 << false << 1000;
    QTest::newRow("link to a regular file")
        << "link" << other << other + "\n" + ours << QByteArray() << "" << 0.0 << true << 1000;
    QTest::newRow("repeated key") << "file" << kSection + "\nyellow=1.2025\nyellow=2\n"
                                  << kSection + "\nyellow=1.1\n"
                                  << QByteArray() << "line 3: the key 'yellow' of [capture/" << 0.0 << true
                                  << 1000;
    QTest::newRow("key outside a section")
        << "file"
        << "yellow=3\n" + kSection + "\nyellow=1.25\n"
        << "yellow=3\n" + ours << QByteArray() << "line 1: the key 'yellow' stands outside any section"
        << 1.25 << true << 1000;
    QTest::newRow("unreadable") << "unreadable" << other << other << QByteArray() << "cannot be read" << 0.0
                                << false << 1000;
  }
  void states() {
    QFETCH(QString, setup);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QByteArray, kept);
    QFETCH(QString, said);
    QFETCH(double, yellowAtStart);
    QFETCH(bool, saved);
    QFETCH(int, longestSaveMs);
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    const QString path = instrument::CalibrationFile();
    QVERIFY(path.startsWith(config.path()));
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QString lock = path + ".lock";
    if (setup == "file" || setup.endsWith("lock") || setup == "unreadable") Write(path, before);
    if (setup == "fresh lock" || setup == "old lock") Write(lock, "");
    if (setup == "old lock") Age(lock, 3600);
    if (setup == "dead lock") Write(lock, QByteArray::number(DeadPid()) + "\nkavolt\n\n");
    if (setup == "live lock") Write(lock, QByteArray::number(getpid()) + "\nkavolt\n\n");
    if (setup == "fifo") QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (setup == "/dev/zero") QVERIFY(QFile::link("/dev/zero", path));
    if (setup == "directory") QVERIFY(QDir().mkpath(path));
    if (setup == "link") {
      Write(path + ".real", before);
      QVERIFY(QFile::link(path + ".real", path));
    }
    if (setup == "unreadable") QVERIFY(QFile::setPermissions(path, {}));
    notices_.clear();

    // The window thread's timer, late by how much at worst.
    QElapsedTimer clock;
    qint64 last = 0, worstLateMs = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    connect(&tick, &QTimer::timeout, [&] {
      worstLateMs = std::max(worstLateMs, clock.elapsed() - last - tick.interval());
      last = clock.elapsed();
    });
    double yellow = 0;
    QElapsedTimer save;
    const QByteArray err = StandardError([&] {
      clock.start();
      tick.start(5);
      QTest::qWait(20);
      yellow = instrument::LoadCalibration(kSource, {})[Row::Yellow].value_or(0);
      save.start();
      instrument::StoreFactor(Row::Yellow, kSource, 1.1);
      QVERIFY(instrument::LoadCalibration(kSource, {})[Row::Yellow] == 1.1);  // at once, saved or not
      QVERIFY(QTest::qWaitFor([] { return !instrument::CalibrationSaving(); }, 10000));
      QVERIFY2(save.elapsed() <= longestSaveMs, qPrintable(QString::number(save.elapsed())));
      QTest::qWait(20);  // the notices, queued to this thread
      tick.stop();
    });
    qInfo("%s: the window thread's timer was late by %lld ms at worst; the save took %lld ms",
          QTest::currentDataTag(), worstLateMs, save.elapsed());
    QVERIFY2(worstLateMs <= 50, qPrintable(QString::number(worstLateMs)));
    QCOMPARE(yellow, yellowAtStart);
    QCOMPARE(instrument::WaitForCalibrationSaves(0), saved);
    QVERIFY2(said.isEmpty() ? err.isEmpty() : err.contains(said.toUtf8()), err.constData());
    QVERIFY2(err.count('\n') <= 2, err.constData());  // the problem once, and what became of the save
    if (setup == "unreadable") QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(OnDisk(setup == "link" ? path + ".real" : path), after);
    if (setup == "link") QVERIFY(QFileInfo(path).isSymLink());
    if (setup == "/dev/zero") QCOMPARE(QFileInfo(path).symLinkTarget(), QString("/dev/zero"));
    QVERIFY2(!QFileInfo::exists(lock) || !saved, "the lock is left behind");
    const QStringList beside = QDir(QFileInfo(path).absolutePath()).entryList({"kavolt.ini.damaged-*"});
    QCOMPARE(beside.size(), kept.isEmpty() ? 0 : 1);
    if (!kept.isEmpty()) {
      QCOMPARE(OnDisk(QFileInfo(path).absolutePath() + '/' + beside[0]), kept);
      // The user is told where, in the window (Czech) and on standard error.
      QCOMPARE(notices_.size(), 1);
      QVERIFY2(notices_[0].contains(beside[0]), qPrintable(notices_[0]));
      QVERIFY(err.contains(beside[0].toUtf8()));
      // The other card keeps its factor.
      QCOMPARE(instrument::LoadCalibration("other_card", {})[Row::Yellow], 1.5);
    }
    if (!saved) {
      QCOMPARE(notices_.size(), 1);
      QVERIFY2(notices_[0].startsWith("Kalibrace nebyla uložena"), qPrintable(notices_[0]));
    }
    instrument::ForgetUnsavedCalibration();
    QFile::remove(path);
    QDir(path).removeRecursively();
  }

  // Two programs calibrating different devices at the same moment, each save by itself:
  // every factor of both is in the file.
  void twoInstancesKeepEachOthersFactors() {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    constexpr int kSaves = 25;
    QProcess first, second;
    for (auto [process, name] : {std::pair{&first, "first"}, std::pair{&second, "second"}}) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("KAVOLT_TEST_SAVE_AS", name);
      env.insert("KAVOLT_TEST_SAVES", QString::number(kSaves));
      process->setProcessEnvironment(env);
      process->setProcessChannelMode(QProcess::ForwardedChannels);
      process->start(QCoreApplication::applicationFilePath(), {});
    }
    for (QProcess* process : {&first, &second}) {
      QVERIFY(process->waitForFinished(60000));
      QCOMPARE(process->exitCode(), 0);
    }
    for (const char* name : {"first", "second"})
      for (int i = 0; i < kSaves; ++i)
        QCOMPARE(instrument::LoadCalibration(QStringLiteral("%1-%2").arg(name).arg(i), {})[Row::Yellow],
                 1 + i / 100.0);
  }

 private:
  QStringList notices_;
};

// One of the two programs of twoInstancesKeepEachOthersFactors.
int SaveAs(const QString& name, int saves) {
  for (int i = 0; i < saves; ++i) {
    instrument::StoreFactor(Row::Yellow, QStringLiteral("%1-%2").arg(name).arg(i), 1 + i / 100.0);
    if (!instrument::WaitForCalibrationSaves(instrument::kLongestSaveMs)) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsSet("KAVOLT_TEST_SAVE_AS"))
    return SaveAs(qEnvironmentVariable("KAVOLT_TEST_SAVE_AS"),
                  qEnvironmentVariableIntValue("KAVOLT_TEST_SAVES"));
  SettingsFileTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_settings_file.moc"
