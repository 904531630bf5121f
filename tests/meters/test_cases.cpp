// Row cases and the footer strip, checked against the shading rules.
#include <QTest>

#include "meters/Case.h"
#include "tests/TestMain.h"
#include "tests/meters/Canvas.h"

using namespace meters;

Q_DECLARE_METATYPE(meters::Hue)

class CasesTest : public QObject {
  Q_OBJECT
 private slots:
  void bands_data() {
    QTest::addColumn<Hue>("hue");
    QTest::newRow("yellow") << Hue::Yellow;
    QTest::newRow("blue") << Hue::Cyan;
    QTest::newRow("source") << Hue::Grey;
  }
  void bands() {
    QFETCH(Hue, hue);
    RowCanvas row(169);
    DrawRowCase(row.canvas(), hue);
    // Peaks at x = 400.
    QCOMPARE(row.At(400, 4), Rgb(Grey(200)));
    QCOMPARE(row.At(400, 60), ToneRgb(hue, 255));
    QCOMPARE(row.At(400, 131), Rgb(Grey(120)));
    QCOMPARE(row.At(400, 150), ToneRgb(hue, 240));
    // Edges: H(55) at x = 0 and, of the last line's 3-pixel stroke, at x = 799.
    QCOMPARE(row.At(0, 60), ToneRgb(hue, 55));
    QCOMPARE(row.At(799, 60), ToneRgb(hue, 55));
    QCOMPARE(row.At(0, 150), ToneRgb(hue, 40));
    QCOMPARE(row.At(0, 4), Rgb(Grey(0)));
    // Halfway up the left half: line i = 155 at x = 200 in the scale band.
    QCOMPARE(row.At(200, 60), ToneRgb(hue, 155));
    QCOMPARE(row.At(600, 150), ToneRgb(hue, 140));
    // The groove: grey Round(0.6 i), line i = 100 at x = 200 -> 60.
    QCOMPARE(row.At(200, 132), Rgb(Grey(60)));
    QCOMPARE(row.At(600, 132), Rgb(Grey(60)));
    // The lower band runs to the bottom of the canvas.
    QCOMPARE(row.At(400, 168), ToneRgb(hue, 240));
  }

  void paintingTwiceEqualsOnce() {
    RowCanvas once, twice;
    DrawRowCase(once.canvas(), Hue::Cyan);
    DrawRowCase(twice.canvas(), Hue::Cyan);
    DrawRowCase(twice.canvas(), Hue::Cyan);
    QCOMPARE(twice.Copy(), once.Copy());
  }

  void rowsDifferOnlyInTheirHueBands() {
    RowCanvas yellow, source;
    DrawRowCase(yellow.canvas(), Hue::Yellow);
    DrawRowCase(source.canvas(), Hue::Grey);
    // Rim and groove rows (the 3-pixel pen's round ends reach one row past each band).
    QVERIFY(RowsEqual(yellow.Copy(), source.Copy(), 0, 8));
    QVERIFY(RowsEqual(yellow.Copy(), source.Copy(), 130, 133));
    QVERIFY(!RowsEqual(yellow.Copy(), source.Copy(), 10, 128));
  }

  void rimAndFooter() {
    RowCanvas strip(10), footer(20);
    DrawRim(strip.canvas());
    QCOMPARE(strip.At(400, 1), Rgb(Grey(200)));
    QCOMPARE(strip.At(400, 8), Rgb(Grey(200)));
    QCOMPARE(strip.At(200, 5), Rgb(Grey(100)));
    DrawFooter(footer.canvas());
    QCOMPARE(footer.At(400, 0), Rgb(Grey(200)));
    QCOMPARE(footer.At(400, 19), Rgb(Grey(200)));
    QCOMPARE(footer.At(600, 10), Rgb(Grey(100)));
    QCOMPARE(footer.At(0, 10), Rgb(Grey(0)));
  }
};

KAVOLT_TEST_MAIN(CasesTest)
#include "test_cases.moc"
