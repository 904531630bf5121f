// Needles: the two forms, the erase window, clipping and the do-nothing case.
#include <QTest>

#include "meters/Case.h"
#include "meters/Needle.h"
#include "tests/TestMain.h"
#include "tests/meters/Canvas.h"

using namespace meters;

namespace {

// Taller than a row canvas, so that the needle's lower end (to row 183) can be seen.
constexpr int kTall = 200;
constexpr QRgb kBlack = 0;
constexpr QRgb kYellowLine = 0xffff00;

int Red(QRgb p) { return qRed(p); }

}  // namespace

class NeedlesTest : public QObject {
  Q_OBJECT
 private slots:
  void targetEqualToDrawnChangesNothing() {
    RowCanvas row(kTall);
    DrawRowCase(row.canvas(), Hue::Yellow);
    const QImage before = row.Copy();
    std::int32_t drawn = 300;
    DrawNeedle(row.canvas(), kYellowNeedle, 300, drawn);
    QCOMPARE(drawn, 300);
    QCOMPARE(row.Copy(), before);
  }

  void twoForms_data() {
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("facesLeft");
    QTest::newRow("400") << 400 << true;
    QTest::newRow("401") << 401 << false;
    QTest::newRow("50") << 50 << true;
    QTest::newRow("750") << 750 << false;
  }
  void twoForms() {
    QFETCH(int, target);
    QFETCH(bool, facesLeft);
    RowCanvas row(kTall);
    DrawRowCase(row.canvas(), Hue::Yellow);
    std::int32_t drawn = 0;
    DrawNeedle(row.canvas(), kYellowNeedle, target, drawn);
    QCOMPARE(drawn, target);
    // The wedge is brightest on the side of its highlight line.
    const int left = Red(row.At(target - 25, 168)), right = Red(row.At(target + 25, 168));
    QVERIFY2(facesLeft ? left > right : right > left, qPrintable(QString("%1 %2").arg(left).arg(right)));
    QCOMPARE(row.At(target, 150), row.At(target, 150) & 0xff0000);  // the wedge is pure red
    // Along the wedge's left edge: the highlight of a left-facing needle, else the shadow.
    QCOMPARE(row.At(target - 21, 155), facesLeft ? kYellowLine : kBlack);
    if (facesLeft) QCOMPARE(row.At(target + 36, 180), kBlack);  // shadow down to row 183
  }

  void blueShadowEndsAtRow173() {
    RowCanvas row(kTall);
    DrawRowCase(row.canvas(), Hue::Cyan);
    std::int32_t drawn = 0;
    DrawNeedle(row.canvas(), kBlueNeedle, 300, drawn);
    QCOMPARE(row.At(336, 180), ToneRgb(Hue::Cyan, 208));  // lower band (x 336: i = 208)
  }

  void eraseWindow_data() {
    QTest::addColumn<int>("drawn");
    QTest::addColumn<int>("lo");
    QTest::addColumn<bool>("left");
    QTest::addColumn<bool>("right");
    QTest::newRow("0") << 0 << 18 << true << false;
    QTest::newRow("1") << 1 << 18 << true << false;
    QTest::newRow("3") << 3 << 20 << true << false;
    QTest::newRow("390") << 390 << 213 << true << false;
    QTest::newRow("391") << 391 << 214 << false << false;
    QTest::newRow("410") << 410 << 223 << false << false;
    QTest::newRow("411") << 411 << 224 << false << true;
  }
  void eraseWindow() {
    QFETCH(int, drawn);
    QFETCH(int, lo);
    QFETCH(bool, left);
    QFETCH(bool, right);
    const EraseWindow w = EraseWindowOf(drawn);
    QCOMPARE(w.lo, lo);
    QCOMPARE(w.hi - w.lo, 42);  // always 43 lines
    QCOMPARE(w.left, left);
    QCOMPARE(w.right, right);
  }

  void moveErasesTheOldNeedle_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("right to left") << 700 << 100;
    QTest::newRow("left to right") << 100 << 700;
    QTest::newRow("from the middle") << 400 << 700;
  }
  void moveErasesTheOldNeedle() {
    QFETCH(int, from);
    QFETCH(int, to);
    RowCanvas moved(kTall), direct(kTall);
    DrawRowCase(moved.canvas(), Hue::Grey);
    DrawRowCase(direct.canvas(), Hue::Grey);
    std::int32_t drawn = 0;
    DrawNeedle(moved.canvas(), kSourceNeedle, from, drawn);
    DrawNeedle(moved.canvas(), kSourceNeedle, to, drawn);
    std::int32_t drawnDirect = 0;
    DrawNeedle(direct.canvas(), kSourceNeedle, to, drawnDirect);
    // Around the old place rows 135-173 are the lower band again, apart from the right
    // side's one-level-brighter erase colours.
    for (int x = from - 37; x <= from + 37; ++x) {
      const int level = qGreen(moved.At(x, 150)), expected = qGreen(direct.At(x, 150));
      QVERIFY2(std::abs(level - expected) <= 1,
               qPrintable(QString("x %1: %2 vs %3").arg(x).arg(level).arg(expected)));
    }
  }

  void startErasesAtTheLeftEdge() {
    // D = 0 erases x -44..40, clipped at the canvas edge.
    RowCanvas row(kTall);
    DrawRowCase(row.canvas(), Hue::Grey);
    row.canvas().Pen().SetWidth(3);
    row.canvas().Pen().SetColor(vcl::clRed);
    row.canvas().MoveTo(0, 150);
    row.canvas().LineTo(60, 150);
    std::int32_t drawn = 0;
    DrawNeedle(row.canvas(), kSourceNeedle, 700, drawn);
    QCOMPARE(row.At(0, 150), Rgb(Grey(40)));
    QCOMPARE(row.At(40, 150), Rgb(Grey(60)));
    QCOMPARE(row.At(50, 150), 0xff0000u);  // beyond the window
  }

  void needleBeyondTheCanvasIsClipped() {
    RowCanvas row(kTall);
    DrawRowCase(row.canvas(), Hue::Yellow);
    std::int32_t drawn = 50;
    DrawNeedle(row.canvas(), kYellowNeedle, 1217, drawn);
    QCOMPARE(drawn, 1217);
    DrawNeedle(row.canvas(), kYellowNeedle, 1000000000, drawn);
    DrawNeedle(row.canvas(), kYellowNeedle, -5000, drawn);
    QCOMPARE(drawn, -5000);
  }
};

KAVOLT_TEST_MAIN(NeedlesTest)
#include "test_needles.moc"
