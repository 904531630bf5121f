// The window's captions are spread with runs of spaces; this writes such a run.
#pragma once

#include <QString>

namespace ui {

inline QString Spaces(int n) { return QString(n, ' '); }

}  // namespace ui
