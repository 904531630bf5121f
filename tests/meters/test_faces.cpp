// Scale faces: ticks where the layouts put them, and every face wiping the one before.
#include <QDir>
#include <QTest>
#include <vector>

#include "meters/Case.h"
#include "meters/Face.h"
#include "tests/TestMain.h"
#include "tests/meters/Canvas.h"

using namespace meters;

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
      {"yellow", Hue::Yellow, YellowFace,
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

}  // namespace

class FacesTest : public QObject {
  Q_OBJECT
 private slots:
  void layoutATicks() {
    RowCanvas row;
    CaseAndFace(row, Hue::Yellow, YellowFace(Range::mV10));
    for (int x = 50; x <= 750; x += 14) QCOMPARE(row.At(x, 110), kBlack);   // 51 short ticks
    for (int x = 50; x <= 750; x += 70) QCOMPARE(row.At(x, 90), kBlack);    // 11 long ticks
    QVERIFY(row.At(57, 110) != kBlack);
    QVERIFY(row.At(64, 90) != kBlack);
    QVERIFY(row.At(764, 110) != kBlack);
  }

  void layoutBTicks() {
    RowCanvas row;
    CaseAndFace(row, Hue::Cyan, BlueFace(Range::mV300));
    for (int x = 50; x <= 740; x += 23) QCOMPARE(row.At(x, 110), kBlack);   // 31 short
    for (int x = 50; x <= 740; x += 115) QCOMPARE(row.At(x, 95), kBlack);   // 7 medium
    for (int x = 50; x <= 740; x += 230) QCOMPARE(row.At(x, 87), kBlack);   // 4 long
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
    QCOMPARE(blue.At(120, 84), kBlack);     // from row 85 on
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
    // Ticks hang from row 13; the band is cyan on the yellow and blue rows, grey on the source row.
    QCOMPARE(canvas.At(280, 60), kBlack);
    QCOMPARE(canvas.At(73, 30), kBlack);
    const Hue band = row == 2 ? Hue::Grey : Hue::Cyan;
    QCOMPARE(canvas.At(600, 155), ToneRgb(band, 155));
    QCOMPARE(canvas.At(400, 9), Rgb(Grey(120)));  // the groove above the band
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
          QVERIFY2(RowsEqual(both.Copy(), expected, 10, 128),
                   qPrintable(QString("%1 row: face %2 then %3").arg(faces.name).arg(int(a)).arg(int(b))));
        }
      }
    }
  }

  void labelsStandInsideTheBand() {
    // Glyphs of 60- and 65-point labels drawn at y = 0 must lie in rows 10-128.
    RowCanvas row;
    CaseAndFace(row, Hue::Yellow, YellowFace(Range::V10));
    RowCanvas bare;
    DrawRowCase(bare.canvas(), Hue::Yellow);
    QVERIFY(RowsEqual(row.Copy(), bare.Copy(), 0, 9));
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
