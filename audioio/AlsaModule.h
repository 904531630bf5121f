// The ALSA fallback (RtAudioBackend over RtAudio and ALSA) is a module of its own,
// kavolt-alsa.so, loaded the first time no sound server answers: RtAudio, ALSA and the
// sound libraries under them stay out of every start that finds a server (the usual
// one), which loads, links and holds them for nothing otherwise.
//
// Where: KAVOLT_ALSA_MODULE (CMake) is its path relative to the program's folder, the
// same in the build tree (build/app/kavolt) and installed (/usr/bin/kavolt).
// Threads: Load may be called on any thread; the module is loaded once and stays.
#pragma once

#include <memory>
#include <string>

#include "audioio/Backend.h"

namespace audioio {

// One stream on ALSA's default input or output (RtAudioBackend.h says more).
class AlsaStream {
 public:
  virtual ~AlsaStream() = default;
  // Opens the default device; false with `error` set on failure.
  virtual bool Open(const StreamFormat& format, StreamClient& client, std::string& error) = 0;
  // Starts the open stream; false with `error` set on failure.
  virtual bool Start(std::string& error) = 0;
  // Stops and releases the stream (if any); no Process call runs after it.
  virtual void Close() = 0;
};

// What the module offers (its entry point kavolt_alsa_module returns it).
struct AlsaModule {
  bool (*cardPresent)();  // ALSA has a sound card at all (nothing is opened)
  AlsaStream* (*newStream)();
};

// The module, loaded on first use; nullptr where it cannot be loaded (then there is no
// ALSA to fall back on, as on a machine without a card).
const AlsaModule* LoadAlsaModule();

// ALSA has a sound card at all; false where the module cannot be loaded.
bool AlsaCardPresent();

std::unique_ptr<AlsaStream> NewAlsaStream();

}  // namespace audioio
