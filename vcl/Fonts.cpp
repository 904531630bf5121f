#include "vcl/Fonts.h"

#include <QStringList>
#include <cmath>

namespace vcl {

void InstallFontSubstitutions() {
  QFont::insertSubstitutions("Arial Narow CE", {"Liberation Sans Narrow", "DejaVu Sans Condensed"});
  QFont::insertSubstitutions("Arial Narrow", {"Liberation Sans Narrow", "DejaVu Sans Condensed"});
  QFont::insertSubstitutions("Arial Black", {"DejaVu Sans", "Liberation Sans"});
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Small Fonts", {"Liberation Sans", "DejaVu Sans"});
  QFont::insertSubstitutions("Arial", {"Liberation Sans", "DejaVu Sans"});
}

QFont FontByPixelHeight(const QString& name, int pixelHeight, bool bold) {
  QFont font(name);
  font.setPixelSize(pixelHeight);
  font.setBold(bold);
  return font;
}

int PointsToPixels(int points) {
  return static_cast<int>(std::lround(points * 96.0 / 72.0));
}

}  // namespace vcl
