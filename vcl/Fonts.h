// Font names that the window asks for ("Arial Narow CE", "Arial Narrow", "Arial Black",
// "MS Sans Serif", "Small Fonts", "Arial") resolve, on purpose, to free faces that carry
// the Czech letters, each chosen by what the drawn text must show: DejaVu Sans Condensed,
// drawn a little narrower, for the scale labels (their decimal points stand clear between
// the digits), Liberation Sans Narrow (the metric twin of Arial Narrow) for the unit
// labels, bold Liberation Sans for the readouts (the widest reading fits its panel) and
// Liberation Sans elsewhere.
#pragma once

#include <QFont>
#include <QString>
#include <thread>

namespace vcl {

// Reads the system's font configuration (fontconfig's files and caches) on a thread of
// its own. That is a third of the window's start-up work and needs nothing of Qt, so it
// runs while the application object connects to the display, on the other core. Wait()
// before the first text is measured (the main window's construction); Qt's own request
// for the configuration then finds it read. Made before the application object.
class FontConfigurationReader {
 public:
  FontConfigurationReader();
  ~FontConfigurationReader();
  FontConfigurationReader(const FontConfigurationReader&) = delete;
  FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;
  void Wait();

 private:
  std::thread thread_;
};

// Registers the substitutions; call once after the application object exists.
void InstallFontSubstitutions();

// A font by name with a character height in pixels (no internal leading), as the
// window framework's negative font heights give it.
QFont FontByPixelHeight(const QString& name, int pixelHeight, bool bold);

// Pixels of a character height of `points` at 96 dots per inch, whatever the screen.
int PointsToPixels(int points);

}  // namespace vcl
