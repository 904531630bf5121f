// The ALSA fallback's module as the program loads it: it opens with everything it needs
// resolved, its entry point is exported, and its stream keeps the stream's rules (no
// start before an open, said in words).
#include <dlfcn.h>

#include <QTest>
#include <memory>
#include <string>

#include "audioio/AlsaModule.h"

class AlsaModuleTest : public QObject {
  Q_OBJECT
 private slots:
  void loadsAndMakesStreams() {
    void* module = dlopen(KAVOLT_ALSA_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(module, dlerror());
    using Entry = const audioio::AlsaModule* (*)();
    const auto entry = reinterpret_cast<Entry>(dlsym(module, "kavolt_alsa_module"));
    QVERIFY(entry);
    const audioio::AlsaModule* alsa = entry();
    QVERIFY(alsa && alsa->cardPresent && alsa->newStream);
    alsa->cardPresent();  // answers without opening anything, card or none
    std::unique_ptr<audioio::AlsaStream> stream(alsa->newStream());
    QVERIFY(stream);
    std::string error;
    QVERIFY(!stream->Start(error));
    QVERIFY(!error.empty());
    stream->Close();
  }
};

QTEST_GUILESS_MAIN(AlsaModuleTest)
#include "test_alsa_module.moc"
