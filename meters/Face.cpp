#include "meters/Face.h"

#include <array>

#include "meters/Band.h"
#include "meters/Case.h"

namespace meters {

namespace {

// Tick layouts.
constexpr TickFamily kLayoutA[] = {{50, 14, 4, 100, 127}, {10, 70, 8, 85, 127}};
constexpr TickFamily kLayoutB[] = {{30, 23, 5, 100, 127}, {6, 115, 8, 90, 127}, {3, 230, 8, 85, 127}};
constexpr TickFamily kLayoutC90[] = {{20, 35, 5, 100, 127}, {10, 70, 8, 90, 127}};
constexpr TickFamily kLayoutC85[] = {{20, 35, 5, 100, 127}, {10, 70, 8, 85, 127}};
constexpr TickFamily kLayoutD[] = {{20, 35, 5, 130, 147}, {10, 70, 8, 100, 147}};

// The 30 V faces: a groove in rows 10-11, their own band below it and layout B's
// ticks hanging down from row 15, shortened so that the 65-point labels fit under
// them and the whole face stays in rows 10 to 128, where the next face wipes it.
constexpr int kGroove30V = 10;
constexpr int kBandTop30V = 12;
constexpr TickFamily kLayout30V[] = {{30, 23, 5, 15, 32}, {6, 115, 8, 15, 38}, {3, 230, 8, 15, 48}};

// Label sets.
constexpr Label kL10_165_26[] = {{"2", 165, 0}, {"4", 297, 0}, {"6", 451, 0}, {"8", 585, 0},
                                 {"0", 26, 0},  {"1", 705, 0}, {"0", 740, 0}};
constexpr Label kL10_160_26[] = {{"2", 160, 0}, {"4", 297, 0}, {"6", 451, 0}, {"8", 585, 0},
                                 {"0", 26, 0},  {"1", 705, 0}, {"0", 740, 0}};
constexpr Label kL10_160_22[] = {{"2", 160, 0}, {"4", 297, 0}, {"6", 451, 0}, {"8", 585, 0},
                                 {"0", 22, 0},  {"1", 705, 0}, {"0", 740, 0}};
constexpr Label kL30[] = {{"0", 26, 0}, {"10", 220, 0}, {"20", 450, 0}, {"30", 675, 0}};
constexpr Label kL300[] = {{"0", 26, 0},  {"01", 235, 0}, {"02", 467, 0}, {"03", 697, 0},
                           {".", 268, 0}, {".", 498, 0},  {".", 728, 0}};
constexpr Label kL1[] = {{"0", 26, 0},  {"03", 217, 0}, {"07", 495, 0},
                         {".", 248, 0}, {"1", 725, 0},  {".", 528, 0}};
constexpr Label kL3[] = {{"0", 26, 0}, {"1", 253, 0}, {"2", 487, 0}, {"3", 715, 0}};
// No points here: "1.0", "2.0", "3.0" would read ten times too low on a 30 V scale.
constexpr int kLabelRow30V = 44;
constexpr Label kL30V[] = {
    {"0", 22, kLabelRow30V}, {"10", 220, kLabelRow30V}, {"20", 455, kLabelRow30V}, {"30", 680, kLabelRow30V}};

constexpr FaceDesign Face(int bandBottom, std::span<const TickFamily> ticks, int size,
                          std::span<const Label> labels) {
  return FaceDesign{bandBottom, false, Hue::Grey, ticks, size, labels};
}
constexpr FaceDesign Face30V(Hue bandHue) { return FaceDesign{128, true, bandHue, kLayout30V, 65, kL30V}; }

// Faces by range, in the order of the Range enumeration (None first, unused).
constexpr FaceDesign kNone = Face(128, {}, 60, {});
constexpr std::array<FaceDesign, 8> kYellow = {
    kNone,
    Face(128, kLayoutA, 60, kL10_165_26),  // 10 mV
    Face(128, kLayoutB, 60, kL30),         // 30 mV
    Face(128, kLayoutB, 60, kL300),        // 300 mV
    Face(128, kLayoutC90, 60, kL1),        // 1 V
    Face(128, kLayoutB, 60, kL3),          // 3 V
    Face(148, kLayoutD, 65, kL10_165_26),  // 10 V
    Face30V(Hue::Cyan),                    // 30 V
};
constexpr std::array<FaceDesign, 8> kBlue = {
    kNone,
    kNone,
    kNone,
    Face(128, kLayoutB, 60, kL300),          // 300 mV
    Face(128, kLayoutC85, 60, kL1),          // 1 V
    Face(128, kLayoutB, 60, kL3),            // 3 V
    Face(128, kLayoutC85, 60, kL10_160_26),  // 10 V
    Face30V(Hue::Cyan),                      // 30 V
};
constexpr std::array<FaceDesign, 8> kSource = {
    kNone,
    kNone,
    kNone,
    Face(128, kLayoutB, 60, kL300),          // 300 mV
    Face(128, kLayoutC85, 60, kL1),          // 1 V
    Face(128, kLayoutB, 60, kL3),            // 3 V
    Face(128, kLayoutC85, 60, kL10_160_22),  // 10 V
    Face30V(Hue::Grey),                      // 30 V
};

}  // namespace

const FaceDesign& YellowFace(Range range) { return kYellow[static_cast<int>(range)]; }
const FaceDesign& BlueFace(Range range) { return kBlue[static_cast<int>(range)]; }
const FaceDesign& SourceFace(Range range) { return kSource[static_cast<int>(range)]; }

void DrawFace(vcl::TCanvas& canvas, Hue rowHue, const FaceDesign& face) {
  canvas.Pen().SetWidth(3);
  if (face.ownBand) {
    DrawScaleBand(canvas, face.bandHue, kBandTop30V, face.bandBottom);
    Groove(canvas, kGroove30V, kGroove30V + 1);
  } else {
    DrawScaleBand(canvas, rowHue, 10, face.bandBottom);
  }
  canvas.Pen().SetColor(vcl::clBlack);
  for (const TickFamily& family : face.ticks) {
    for (int i = 0; i <= family.n; ++i) {
      canvas.Pen().SetWidth(family.w);
      canvas.MoveTo(family.a * i + 50, family.y1);
      canvas.LineTo(family.a * i + 50, family.y2);
    }
  }
  canvas.Font().SetColor(vcl::clBlack);
  canvas.Font().SetName("Arial Narow CE");
  canvas.Font().SetSize(face.fontSize);
  canvas.Brush().SetStyle(vcl::bsClear);
  for (const Label& label : face.labels) canvas.TextOut(label.x, label.y, label.text);
  canvas.Pen().SetWidth(3);
}

}  // namespace meters
