// The language of what the program prints (standard error, --help): Czech under a Czech
// locale of messages, English otherwise, never both in one line. The window's own texts
// are Czech whatever the locale.
//
// A message is written once in each language, side by side. The audio layer's reasons
// for a failure are kept here too: the audio code hands the window their Czech form,
// and a printed line asks for the locale's form of the same reason (AudioReason).
#pragma once

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kavolt {

struct Message {
  std::string_view czech;
  std::string_view english;
};

// Czech when the locale of messages (the first of LC_ALL, LC_MESSAGES, LANG that is set)
// is a Czech one.
inline bool CzechLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string_view(value).starts_with("cs");
  }
  return false;
}

inline std::string In(const Message& message, bool czech) {
  return std::string(czech ? message.czech : message.english);
}
// The message in the locale's language.
inline std::string Say(const Message& message) { return In(message, CzechLocale()); }
// The same, from the two forms written where the message is made.
inline std::string Say(std::string_view czech, std::string_view english) {
  return In({czech, english}, CzechLocale());
}

// The message in the locale's language with "%1" replaced by `argument`.
inline std::string Say(const Message& message, std::string_view argument) {
  std::string text = Say(message);
  if (const auto at = text.find("%1"); at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

// Said by the window and by the measuring run without one.
inline constexpr Message kLogUnwritable{"záznam měření nelze zapsat: %1; měřím dál",
                                        "the measurement log cannot be written: %1; measuring goes on"};
// Said when the log can be written again after a spell of failures; %1 lines are missing.
inline constexpr Message kLogWrittenAgain{"záznam měření se znovu zapisuje; chybí v něm řádků: %1",
                                          "the measurement log is written again; lines missing from it: %1"};

// Why a sound stream failed, as the audio code says it.
namespace audio {
inline constexpr Message kServerNotRunning{"zvukový server neběží", "the sound server is not running"};
inline constexpr Message kServerSilent{"zvukový server neodpovídá", "the sound server does not answer"};
inline constexpr Message kServerGone{"zvukový server se odpojil", "the sound server has disconnected"};
inline constexpr Message kNoDevice{"zvukové zařízení nenalezeno", "no such sound device"};
// Followed by " (<the sound server's own words>)".
inline constexpr Message kServerError{"chyba zvukového serveru", "sound server error"};
inline constexpr Message kNotOpen{"zvukový proud není otevřen", "the sound stream is not open"};
inline constexpr Message kCannotCreate{"zvukový proud nelze vytvořit", "the sound stream cannot be created"};
inline constexpr Message kCannotOpen{"zvukový proud nelze otevřít", "the sound stream cannot be opened"};
inline constexpr Message kNoAudioDevice{"žádné zvukové zařízení", "no sound device"};
inline constexpr Message kNoAudioApi{"žádné rozhraní ke zvuku", "no sound interface available"};

inline constexpr std::array kAll{kServerNotRunning, kServerSilent, kServerGone, kNoDevice,      kServerError,
                                 kNotOpen,          kCannotCreate, kCannotOpen, kNoAudioDevice, kNoAudioApi};
}  // namespace audio

// A reason the audio code gave, in the wanted language; a text it did not write itself
// (a sound library's own words) stays as it is.
inline std::string AudioReason(std::string_view reason, bool czech) {
  for (const Message& m : audio::kAll)
    for (std::string_view form : {m.czech, m.english})
      if (reason.starts_with(form) &&
          (reason.size() == form.size() || reason.substr(form.size()).starts_with(" (")))
        return In(m, czech) + std::string(reason.substr(form.size()));
  return std::string(reason);
}

}  // namespace kavolt
