// Scale faces: ticks where the layouts put them, labels that read as they should, and
// every face wiping the one before.
#include <QDir>
#include <QTest>
#include <algorithm>
#include <string_view>
#include <vector>

#include "meters/Case.h"
#include "meters/Face.h"
#include "tests/TestMain.h"
#include "tests/meters/Canvas.h"

using namespace meters;

Q_DECLARE_METATYPE(meters::Range)

namespace {

constexpr QRgb kBlack = 0;

struct RowFaces {
  const char* name;
  Hue hue;
  const FaceDesign& (*face)(Range);
  std::vector<Range> ranges;
};

const std::vector<RowFaces>& Rows() {
  static const std::vector<RowFaces> rows = {
      {"yellow",
       Hue::Yellow,
       YellowFace,
       {Range::mV10, Range::mV30, Range::mV300, Range::V1, Range::V3, Range::V10, Range::V30}},
      {"blue", Hue::Cyan, BlueFace, {Range::mV300, Range::V1, Range::V3, Range::V10, Range::V30}},
      {"source", Hue::Grey, SourceFace, {Range::mV300, Range::V1, Range::V3, Range::V10, Range::V30}},
  };
  return rows;
}

void CaseAndFace(RowCanvas& row, Hue hue, const FaceDesign& face) {
  DrawRowCase(row.canvas(), hue);
  DrawFace(row.canvas(), hue, face);
}

// A separate shape of ink: pixels that touch (8 neighbours), with their bounds.
struct Shape {
  std::vector<QPoint> pixels;
  int left, right, top, bottom;
  // Its rightmost and leftmost ink column within rows y1..y2 (-1 and 10000: none there).
  int RightmostIn(int y1, int y2) const {
    int r = -1;
    for (const QPoint& p : pixels)
      if (p.y() >= y1 && p.y() <= y2) r = std::max(r, p.x());
    return r;
  }
  int LeftmostIn(int y1, int y2) const {
    int l = 10000;
    for (const QPoint& p : pixels)
      if (p.y() >= y1 && p.y() <= y2) l = std::min(l, p.x());
    return l;
  }
};

// The ink of a face's labels at a font size, without ticks, through the real canvas and
// fonts, split into separate shapes. Ink is a pixel that the labels darken by at least
// 40 %: the faint fringe of the antialiased edges does not join two shapes to the eye.
std::vector<Shape> LabelShapes(const FaceDesign& face, int fontSize) {
  RowCanvas bare, drawn;
  const FaceDesign band{face.bandBottom, face.ownBand, face.bandHue, {}, fontSize, {}};
  const FaceDesign labels{face.bandBottom, face.ownBand, face.bandHue, {}, fontSize, face.labels};
  CaseAndFace(bare, Hue::Grey, band);
  CaseAndFace(drawn, Hue::Grey, labels);
  const QImage a = bare.Copy(), b = drawn.Copy();
  const int w = a.width(), h = a.height();
  std::vector<bool> ink(w * h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      const int before = qGreen(a.pixel(x, y)), after = qGreen(b.pixel(x, y));
      ink[x * h + y] = after < before && after * 10 <= before * 6;
    }
  std::vector<Shape> shapes;
  for (int x0 = 0; x0 < w; ++x0)
    for (int y0 = 0; y0 < h; ++y0) {
      if (!ink[x0 * h + y0]) continue;
      Shape s{{}, x0, x0, y0, y0};
      std::vector<QPoint> todo{{x0, y0}};
      ink[x0 * h + y0] = false;
      while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        s.pixels.push_back(p);
        s.left = std::min(s.left, p.x()), s.right = std::max(s.right, p.x());
        s.top = std::min(s.top, p.y()), s.bottom = std::max(s.bottom, p.y());
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) {
            const int x = p.x() + dx, y = p.y() + dy;
            if (x < 0 || y < 0 || x >= w || y >= h || !ink[x * h + y]) continue;
            ink[x * h + y] = false;
            todo.push_back({x, y});
          }
      }
      shapes.push_back(std::move(s));
    }
  std::sort(shapes.begin(), shapes.end(), [](const Shape& l, const Shape& r) { return l.left < r.left; });
  return shapes;
}

}  // namespace

class FacesTest : public QObject {
  Q_OBJECT
 private slots:
  void layoutATicks() {
    RowCanvas row;
    CaseAndFace(row, Hue::Yellow, YellowFace(Range::mV10));
    for (int x = 50; x <= 750; x += 14) QCOMPARE(row.At(x, 110), kBlack);  // 51 short ticks
    for (int x = 50; x <= 750; x += 70) QCOMPARE(row.At(x, 90), kBlack);   // 11 long ticks
    QVERIFY(row.At(57, 110) != kBlack);
    QVERIFY(row.At(64, 90) != kBlack);
    QVERIFY(row.At(764, 110) != kBlack);
  }

  void layoutBTicks() {
    RowCanvas row;
    CaseAndFace(row, Hue::Cyan, BlueFace(Range::mV300));
    for (int x = 50; x <= 740; x += 23) QCOMPARE(row.At(x, 110), kBlack);  // 31 short
    for (int x = 50; x <= 740; x += 115) QCOMPARE(row.At(x, 95), kBlack);  // 7 medium
    for (int x = 50; x <= 740; x += 230) QCOMPARE(row.At(x, 87), kBlack);  // 4 long
    QVERIFY(row.At(73, 95) != kBlack);
    QVERIFY(row.At(165, 83) != kBlack);  // medium ticks start lower than long ones
    QCOMPARE(row.At(280, 83), kBlack);
    QVERIFY(row.At(763, 110) != kBlack);
  }

  void longTicksOfTheOneVoltFaces() {
    RowCanvas yellow, blue;
    CaseAndFace(yellow, Hue::Yellow, YellowFace(Range::V1));
    CaseAndFace(blue, Hue::Cyan, BlueFace(Range::V1));
    // The 8-pixel pen's round end reaches 4 rows above the start.
    QVERIFY(yellow.At(120, 84) != kBlack);  // from row 90 on
    QCOMPARE(yellow.At(120, 88), kBlack);
    QCOMPARE(blue.At(120, 84), kBlack);  // from row 85 on
  }

  void yellowTenVoltFaceReachesRow148() {
    RowCanvas row;
    CaseAndFace(row, Hue::Yellow, YellowFace(Range::V10));
    QCOMPARE(row.At(120, 145), kBlack);  // layout D ticks down to row 147
    QCOMPARE(row.At(85, 135), kBlack);
    // The band, not the lower band, at row 140: x = 700 is line i = 150 of the right half.
    QCOMPARE(row.At(700, 140), ToneRgb(Hue::Yellow, 105));
    QCOMPARE(row.At(700, 152), ToneRgb(Hue::Yellow, 90));  // below it the lower band stays
  }

  void thirtyVoltFacesAreVisible_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("yellow") << 0;
    QTest::newRow("blue") << 1;
    QTest::newRow("source") << 2;
  }
  void thirtyVoltFacesAreVisible() {
    QFETCH(int, row);
    const RowFaces& faces = Rows()[row];
    RowCanvas canvas;
    CaseAndFace(canvas, faces.hue, faces.face(Range::V3));
    const QImage before = canvas.Copy();
    DrawFace(canvas.canvas(), faces.hue, faces.face(Range::V30));
    QVERIFY(!RowsEqual(before, canvas.Copy(), 10, 128));
    // Ticks hang from row 15; the band is cyan on the yellow and blue rows, grey on the source row.
    QCOMPARE(canvas.At(280, 45), kBlack);
    QCOMPARE(canvas.At(73, 25), kBlack);
    const Hue band = row == 2 ? Hue::Grey : Hue::Cyan;
    QCOMPARE(canvas.At(600, 127), ToneRgb(band, 155));
    QCOMPARE(canvas.At(400, 10), Rgb(Grey(120)));  // the groove above the band
  }

  void eachFaceWipesThePreviousOne() {
    for (const RowFaces& faces : Rows()) {
      for (Range b : faces.ranges) {
        RowCanvas alone;
        CaseAndFace(alone, faces.hue, faces.face(b));
        const QImage expected = alone.Copy();
        for (Range a : faces.ranges) {
          RowCanvas both;
          CaseAndFace(both, faces.hue, faces.face(a));
          DrawFace(both.canvas(), faces.hue, faces.face(b));
          // Nothing at all is left of a 30 V face; of the others, the round ends of the
          // 8-pixel ticks reach rows 129-131 and the yellow 10 V face's band row 148.
          const int last = a == Range::V30 ? expected.height() - 1 : 128;
          QVERIFY2(RowsEqual(both.Copy(), expected, 0, last),
                   qPrintable(QString("%1 row: face %2 then %3").arg(faces.name).arg(int(a)).arg(int(b))));
        }
      }
    }
  }

  void labelsStandInsideTheBand() {
    // Every face's glyphs (60 and 65 points) lie in rows 10-128, where the next face wipes them.
    for (const RowFaces& faces : Rows())
      for (Range r : faces.ranges)
        for (const Shape& s : LabelShapes(faces.face(r), faces.face(r).fontSize))
          QVERIFY2(s.top >= 10 && s.bottom <= 128, qPrintable(QString("%1 row, face %2: ink in rows %3-%4")
                                                                  .arg(faces.name)
                                                                  .arg(int(r))
                                                                  .arg(s.top)
                                                                  .arg(s.bottom)));
  }

  void decimalPointsStandBetweenTheirDigits_data() {
    QTest::addColumn<Range>("range");
    QTest::addColumn<int>("size");
    for (int size : {60, 65}) {
      QTest::addRow("300 mV, %d points", size) << Range::mV300 << size;
      QTest::addRow("1 V, %d points", size) << Range::V1 << size;
    }
  }
  void decimalPointsStandBetweenTheirDigits() {
    // "0.1" must not read "01": the point is a shape of its own, clear of both digits
    // and low beside them.
    QFETCH(Range, range);
    QFETCH(int, size);
    const FaceDesign& face = YellowFace(range);
    const std::vector<Shape> shapes = LabelShapes(face, size);
    for (const Label& digits : face.labels) {
      if (std::string_view(digits.text).size() != 2) continue;
      std::vector<Shape> label;  // the shapes drawn from the digits' x to the next label
      for (const Shape& s : shapes)
        if (s.left >= digits.x - 10 && s.left < digits.x + 120) label.push_back(s);
      const QString name = QString("\"%1\" at %2").arg(digits.text).arg(digits.x);
      QVERIFY2(label.size() == 3, qPrintable(name + QString(": %1 shapes").arg(label.size())));
      const Shape &first = label[0], &point = label[1], &second = label[2];
      // The gaps as the eye sees them, beside the point: in the rows that it covers.
      const int left = point.left - first.RightmostIn(point.top, point.bottom) - 1;
      const int right = second.LeftmostIn(point.top, point.bottom) - point.right - 1;
      qInfo("%s: %d px left and %d px right of the point", qPrintable(name), left, right);
      QVERIFY2(left >= 1 && right >= 1, qPrintable(name));
      QVERIFY2(point.top > (first.top + first.bottom) / 2 && point.right - point.left < 20, qPrintable(name));
    }
  }

  void thirtyVoltLabelsCarryNoPoint() {
    // "0", "10", "20", "30": seven digits and nothing else.
    QCOMPARE(LabelShapes(YellowFace(Range::V30), 65).size(), std::size_t(7));
  }

  void savePictures() {
    // PNGs of every face for a look by eye (KAVOLT_FACE_PNG=folder).
    const QString folder = qEnvironmentVariable("KAVOLT_FACE_PNG");
    if (folder.isEmpty()) QSKIP("set KAVOLT_FACE_PNG to a folder to save the faces");
    QDir().mkpath(folder);
    for (const RowFaces& faces : Rows())
      for (Range r : faces.ranges) {
        RowCanvas row;
        CaseAndFace(row, faces.hue, faces.face(r));
        QVERIFY(row.Copy().save(QString("%1/%2-%3.png").arg(folder, faces.name).arg(int(r))));
      }
  }
};

KAVOLT_TEST_MAIN(FacesTest)
#include "test_faces.moc"
