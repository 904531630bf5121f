#include "vcl/Fonts.h"

#include <fontconfig/fontconfig.h>

#include <QStringList>
#include <cmath>

namespace vcl {

// fontconfig reads its configuration once per process, under its own lock-free guard: a
// second reader at the same time only reads it again and keeps the first one's.
FontConfigurationReader::FontConfigurationReader() : thread_([] { FcInit(); }) {}

FontConfigurationReader::~FontConfigurationReader() { Wait(); }

void FontConfigurationReader::Wait() {
  if (thread_.joinable()) thread_.join();
}

void InstallFontSubstitutions() {
  // Scale labels: see kScaleLabelStretch.
  QFont::insertSubstitutions("Arial Narow CE", {"DejaVu Sans Condensed"});
  QFont::insertSubstitutions("Arial Narrow", {"Liberation Sans Narrow", "DejaVu Sans Condensed"});
  // Readouts: "2184.5 mV" at 80 pixels must fit the 429-pixel inside of its panel;
  // bold DejaVu Sans is too wide for it, bold Liberation Sans fits.
  QFont::insertSubstitutions("Arial Black", {"Liberation Sans"});
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Small Fonts", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Arial", {"Liberation Sans", "DejaVu Sans"});
}

namespace {

// The scale faces draw a decimal label as two digits and a "." 31 to 33 pixels after the
// digits' x. The point lands on the second digit in Liberation Sans Narrow and on the
// first one's bowl in DejaVu Sans Condensed at 65 points; DejaVu Sans Condensed drawn a
// little narrower, about as narrow as Arial Narrow, puts it clear between them at both
// 60 and 65 points.
constexpr int kScaleLabelStretch = 80;

}  // namespace

QFont FontByPixelHeight(const QString& name, int pixelHeight, bool bold) {
  QFont font(name);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  if (name == "Arial Narow CE") font.setStretch(kScaleLabelStretch);
  return font;
}

int PointsToPixels(int points) { return static_cast<int>(std::lround(points * 96.0 / 72.0)); }

}  // namespace vcl
