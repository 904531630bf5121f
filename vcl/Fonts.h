// Font names that the window asks for ("Arial Narow CE", "Arial Narrow", "Arial Black",
// "MS Sans Serif", "Small Fonts", "Arial") resolve, on purpose, to free faces that carry
// the Czech letters: Liberation Sans Narrow (the metric twin of Arial Narrow),
// DejaVu Sans (heavy enough to stand in for Arial Black) and Liberation Sans.
#pragma once

#include <QFont>
#include <QString>

namespace vcl {

// Registers the substitutions; call once after the application object exists.
void InstallFontSubstitutions();

// A font by name with a character height in pixels (no internal leading), as the
// window framework's negative font heights give it.
QFont FontByPixelHeight(const QString& name, int pixelHeight, bool bold);

// Pixels of a character height of `points` at 96 dots per inch, whatever the screen.
int PointsToPixels(int points);

}  // namespace vcl
