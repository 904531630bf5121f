/*
 * Loads the ALSA module from a path beside the running program and passes calls on to it,
 * answering false or null when it did not load.
 */
#include "audioio/AlsaModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

namespace audioio {

namespace {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string program(path, static_cast<std::size_t>(n));
  // Keeps the slash: /usr/bin/kavolt gives /usr/bin/, ready for the relative path to be appended.
  return program.substr(0, program.rfind('/') + 1);
}

const AlsaModule* Load() {
  const std::string path = ProgramFolder() + KAVOLT_ALSA_MODULE;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  using Entry = const AlsaModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(module, "kavolt_alsa_module"));
  return entry ? entry() : nullptr;
}

}  // namespace

const AlsaModule* LoadAlsaModule() {
  // Initialised once even with several threads calling; a failed load stays nullptr and is not
  // tried again.
  static const AlsaModule* const module = Load();
  return module;
}

bool AlsaCardPresent() {
  const AlsaModule* module = LoadAlsaModule();
  return module && module->cardPresent();
}

std::unique_ptr<AlsaStream> NewAlsaStream() {
  const AlsaModule* module = LoadAlsaModule();
  return std::unique_ptr<AlsaStream>(module ? module->newStream() : nullptr);
}

}  // namespace audioio
