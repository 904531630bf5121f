#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

template <typename T>
bool Number(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty();
}

// The user's argument quoted in a refusal, kept to the one line the refusal promises:
// control characters are written as escapes (\n, \t, \r, other ones as \xNN); other
// bytes, UTF-8 letters included, stay as typed.
std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      const char* const hex = "0123456789abcdef";
      quoted += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

Parsed Refuse(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

Parsed ParseCommandLine(const std::vector<std::string>& arguments) {
  Plan plan;
  bool help = false, version = false, measure = false;
  bool csv = false, text = false, seconds = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // The option's value: the next argument.
    std::string value;
    const auto needsValue = [&] {
      if (i + 1 >= arguments.size()) return false;
      value = arguments[++i];
      return true;
    };
    if (option == "--help" || option == "-h") {
      help = true;
    } else if (option == "--version") {
      version = true;
    } else if (option == "--measure") {
      measure = true;
    } else if (option == "--csv") {
      csv = true;
    } else if (option == "--text") {
      text = true;
    } else if (option == "--log") {
      if (!needsValue()) return Refuse("--log needs a file name");
      if (value.empty()) return Refuse("--log needs a file name, not an empty one");
      plan.logPath = value;
    } else if (option == "--count") {
      if (!needsValue()) return Refuse("--count needs a number of buffers");
      long long n = 0;
      if (!Number(value, n) || n < 1)
        return Refuse("--count: " + Quoted(value) + " is not a whole number of 1 or more");
      plan.count = n;
    } else if (option == "--seconds") {
      if (!needsValue()) return Refuse("--seconds needs a number of seconds");
      double s = 0;
      if (!Number(value, s) || !std::isfinite(s) || s <= 0 || s > 1e9)
        return Refuse("--seconds: " + Quoted(value) + " is not a number of seconds above 0");
      seconds = true;
      plan.buffers = std::max(1LL, static_cast<long long>(std::ceil(s * 4 - 1e-9)));
    } else if (option == "--generate") {
      if (!needsValue()) return Refuse("--generate needs AMPLITUDE,FREQUENCY");
      const auto comma = value.find(',');
      Generate g;
      if (comma == std::string::npos || !Number(value.substr(0, comma), g.amplitude) ||
          !Number(value.substr(comma + 1), g.frequency))
        return Refuse("--generate: " + Quoted(value) +
                      " is not AMPLITUDE,FREQUENCY in whole numbers (e.g. 3000,50)");
      if (g.amplitude < 0 || g.amplitude > 32767)
        return Refuse("--generate: amplitude " + std::to_string(g.amplitude) + " is outside 0..32767");
      if (g.frequency < 20 || g.frequency > 999)
        return Refuse("--generate: frequency " + std::to_string(g.frequency) + " Hz is outside 20..999 Hz");
      plan.generate = g;
    } else {
      return Refuse("unknown option " + Quoted(option) + " (see kavolt --help)");
    }
  }
  if (help || version) {
    Plan only;
    only.mode = help ? Mode::Help : Mode::Version;
    return {only, {}};
  }
  if (csv && text) return Refuse("--csv and --text exclude each other");
  if (plan.count && seconds) return Refuse("--count and --seconds exclude each other");
  if (!measure) {
    for (const auto& [given, name] :
         {std::pair{plan.count.has_value(), "--count"}, std::pair{seconds, "--seconds"},
          std::pair{csv, "--csv"}, std::pair{text, "--text"},
          std::pair{plan.generate.has_value(), "--generate"}})
      if (given) return Refuse(std::string(name) + " works only with --measure");
    return {plan, {}};
  }
  plan.mode = Mode::Measure;
  if (plan.count) plan.buffers = plan.count;
  plan.format = text ? Format::Text : Format::Csv;
  return {plan, {}};
}

bool CzechMessages() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return std::string(value).starts_with("cs");
  }
  return false;
}

std::string VersionText() { return std::string("kavolt ") + KAVOLT_VERSION + "\n"; }

std::string HelpText(bool czech) {
  if (czech) {
    return "Použití: kavolt [VOLBY]\n"
           "Zvuková karta jako dva střídavé voltmetry a generátor sinusovky.\n"
           "\n"
           "Bez voleb otevře okno přístrojů.\n"
           "  --log SOUBOR          k oknu připisuje do SOUBORU jeden řádek CSV na každý\n"
           "                        zachycený blok (0,25 s)\n"
           "  --measure             měří bez okna a řádky vypisuje na standardní výstup\n"
           "    --count N           změří N bloků a skončí\n"
           "    --seconds S         měří S sekund zvuku (4 bloky za sekundu) a skončí\n"
           "    --csv               řádky CSV (výchozí)\n"
           "    --text              řádky s údaji, jak je ukazuje okno\n"
           "    --generate A,F      zároveň hraje sinusovku s amplitudou A (0..32767)\n"
           "                        a kmitočtem F Hz (20..999)\n"
           "  --help                tato nápověda\n"
           "  --version             verze programu\n"
           "\n"
           "Návratový kód: 0 v pořádku, 2 chybná volba, 3 bez zvukového vstupu,\n"
           "4 standardní výstup nelze zapsat, 128 + číslo signálu po SIGTERM, SIGINT\n"
           "nebo SIGHUP (program skončí čistě, záznam má jen celé řádky).\n"
           "Příklad: kavolt --measure --seconds 60 > mereni.csv\n";
  }
  return "Usage: kavolt [OPTIONS]\n"
         "A sound card as two AC voltmeters and a sine generator.\n"
         "\n"
         "Without options it opens the instruments' window.\n"
         "  --log FILE            with the window, append one CSV line per capture buffer\n"
         "                        (0.25 s) to FILE\n"
         "  --measure             measure without a window, lines on standard output\n"
         "    --count N           measure N buffers, then exit\n"
         "    --seconds S         measure S seconds of sound (4 buffers a second), then exit\n"
         "    --csv               CSV lines (default)\n"
         "    --text              lines with the readouts as the window shows them\n"
         "    --generate A,F      also play a sine of amplitude A (0..32767)\n"
         "                        and frequency F Hz (20..999)\n"
         "  --help                this help\n"
         "  --version             the program's version\n"
         "\n"
         "Exit status: 0 success, 2 bad command line, 3 no sound input,\n"
         "4 standard output cannot be written, 128 + the signal's number after SIGTERM,\n"
         "SIGINT or SIGHUP (the program ends cleanly, the log keeps whole lines).\n"
         "Example: kavolt --measure --seconds 60 > mereni.csv\n";
}

}  // namespace app
