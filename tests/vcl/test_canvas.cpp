// Pixel rules of the image canvas.
#include <QFontInfo>
#include <QPainter>
#include <QTest>

#include "tests/TestMain.h"
#include "vcl/Fonts.h"
#include "vcl/TImage.h"

using namespace vcl;

namespace {

// Draws on the canvas of a 40 by 30 TImage and reads single pixels back. Each drawing test builds
// its own Fixture, so no pen, brush or pixel carries over from one to the next. Lines are checked
// by painted columns, by end points and, for the 3-pixel pen, against the same stroke drawn by
// QPainter. Text is checked for what happens to the background around the glyph, and the last
// tests cover point sizes and font substitution.
QRgb Rgb(TColor c) { return qRgb(c.r, c.g, c.b) & 0xffffff; }

// Member order matters: image is destroyed before parent and so leaves its child list, otherwise
// the parent would try to delete a member. The canvas reference needs image to exist first.
struct Fixture {
  QWidget parent;
  TImage image{&parent, 0, 0, 40, 30};
  TCanvas& canvas = image.Canvas();
  // The mask drops the alpha byte, so opaque red 0xffff0000 compares equal to 0xff0000.
  QRgb At(int x, int y) { return image.Bitmap().pixel(x, y) & 0xffffff; }
  void Line(int width, TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen().SetWidth(width);
    canvas.Pen().SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  }
};

constexpr QRgb kWhite = 0xffffff;
constexpr QRgb kBlack = 0x000000;

}  // namespace

class CanvasTest : public QObject {
  Q_OBJECT
 private slots:
  void bitmapHasControlSize() {
    Fixture f;
    QCOMPARE(f.image.Bitmap().size(), QSize(40, 30));
    QCOMPARE(f.At(0, 0), kWhite);
  }

  void onePixelPenLeavesEndPoint() {
    Fixture f;
    // The end point is excluded: 2 to 12 paints the ten columns 2 to 11.
    f.Line(1, clBlack, 2, 5, 12, 5);
    QCOMPARE(f.At(2, 5), kBlack);
    QCOMPARE(f.At(11, 5), kBlack);
    QCOMPARE(f.At(12, 5), kWhite);
    QCOMPARE(f.At(7, 4), kWhite);
    QCOMPARE(f.At(7, 6), kWhite);
    f.Line(1, clBlack, 20, 2, 20, 10);
    QCOMPARE(f.At(20, 9), kBlack);
    QCOMPARE(f.At(20, 10), kWhite);
  }

  void widePenCoversItsWidthCentred_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("lastColumn");
    QTest::newRow("3") << 3 << 19 << 21;
    QTest::newRow("5") << 5 << 18 << 22;
    // Even widths cannot be centred on a pixel: one more column falls on one side.
    QTest::newRow("4") << 4 << 18 << 22;
    QTest::newRow("8") << 8 << 16 << 24;
  }
  void widePenCoversItsWidthCentred() {
    QFETCH(int, width);
    QFETCH(int, firstColumn);
    QFETCH(int, lastColumn);
    Fixture f;
    f.Line(width, clBlack, 20, 5, 20, 25);
    int painted = 0;
    for (int x = 0; x < 40; ++x) {
      // Row 15 lies midway between the ends at 5 and 25, clear of the round caps even at width 8.
      if (f.At(x, 15) == kBlack) {
        ++painted;
        QVERIFY2(x >= firstColumn && x <= lastColumn, qPrintable(QString("column %1").arg(x)));
      }
    }
    // For even widths the allowed window is one column too wide, for example 18 to 22 for width 4,
    // so only this count fixes the width.
    QCOMPARE(painted, width);
  }

  void widePenHasRoundEnds() {
    Fixture f;
    // The cap radius is 2.5. Pixel (20, 9) is 1 away from the end and is painted, while corner
    // (18, 8) is 2 across and 2 up, about 2.83 away, and stays white.
    f.Line(5, clBlack, 20, 10, 20, 20);
    // The stroke reaches past both end points on the line itself...
    QCOMPARE(f.At(20, 9), kBlack);
    QCOMPARE(f.At(20, 21), kBlack);
    // ...but its corners are rounded off.
    QCOMPARE(f.At(18, 8), kWhite);
    QCOMPARE(f.At(22, 22), kWhite);
  }

  // Lines of the 3-pixel pen along a row or a column take a shortcut; they must cover
  // exactly the pixels of the round-ended stroke, in both directions, of every length,
  // and where they leave the bitmap.
  void straightWideLinesAreTheStroke() {
    const TColor colour{12, 200, 77};
    int lines = 0;
    // Together the lengths and starts give lines wholly inside, crossing an edge, and wholly
    // outside the bitmap. Length 0 is not among them.
    for (int length : {-45, -30, -2, -1, 1, 2, 3, 7, 29, 41})
      for (int x : {-2, -1, 0, 1, 20, 38, 39, 40})
        for (int y : {-2, 0, 1, 15, 29, 30})
          for (bool vertical : {false, true}) {
            const int x2 = vertical ? x : x + length, y2 = vertical ? y + length : y;
            QImage stroke(40, 30, QImage::Format_RGB32);
            stroke.fill(Qt::white);
            {
              // The painter lives in its own block so that it has finished with the image before
              // the comparison.
              QPainter p(&stroke);
              p.setPen(
                  QPen(QColor(colour.r, colour.g, colour.b), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
              // Adding 0.5 runs the reference line through pixel centres, which is what integer
              // canvas coordinates stand for.
              p.drawLine(QLineF(x + 0.5, y + 0.5, x2 + 0.5, y2 + 0.5));
            }
            Fixture f;
            f.Line(3, colour, x, y, x2, y2);
            // QImage equality covers size and format as well as pixels, so the canvas bitmap must
            // also be Format_RGB32.
            QVERIFY2(f.image.Bitmap() == stroke,
                     qPrintable(QString("%1,%2 to %3,%4").arg(x).arg(y).arg(x2).arg(y2)));
            ++lines;
          }
    // Confirms that all 960 combinations were compared.
    QCOMPARE(lines, 10 * 8 * 6 * 2);
  }

  // The shortcut writes the bitmap's rows itself, between the painter's own lines: each
  // lands over what was drawn before it, and a copy taken of the bitmap keeps its pixels.
  void straightWideLinesKeepTheDrawingOrderAndCopies() {
    Fixture f;
    f.Line(1, clBlack, 0, 10, 40, 10);
    f.Line(3, clRed, 5, 5, 5, 25);
    f.Line(1, clBlack, 0, 12, 40, 12);
    // Red came after the line on row 10 but before the one on row 12, so it wins here and loses in
    // the next check.
    QCOMPARE(f.At(5, 10), Rgb(clRed));
    QCOMPARE(f.At(5, 12), kBlack);
    // Copying a QImage shares its pixels until one side is written to. Code that writes rows
    // directly must detach first, or the aqua line would show up in this copy.
    const QImage copy = f.image.Bitmap();
    f.Line(3, clAqua, 0, 20, 39, 20);
    f.Line(1, clBlack, 0, 25, 40, 25);
    QCOMPARE(f.At(10, 20), Rgb(clAqua));
    QCOMPARE(f.At(10, 25), kBlack);
    QCOMPARE(copy.pixel(10, 20) & 0xffffff, kWhite);
    QCOMPARE(copy.pixel(10, 25) & 0xffffff, kWhite);
  }

  void noAntialiasing() {
    Fixture f;
    f.Line(3, clBlack, 0, 0, 39, 29);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const QRgb p = f.At(x, y);
        // Smoothing would leave grey pixels along this slanted line.
        QVERIFY(p == kBlack || p == kWhite);
      }
  }

  void drawingOffTheBitmapIsClipped() {
    Fixture f;
    // An explicit deep copy, so the comparison does not rely on the sharing tested above.
    const QImage before = f.image.Bitmap().copy();
    f.Line(3, clBlack, 0, 100, 40, 100);
    f.Line(8, clBlack, -50, -20, -10, -20);
    f.Line(1, clBlack, 0, 192, 800, 192);
    QCOMPARE(f.image.Bitmap(), before);
    // A line that crosses the bitmap must be cut at the edges, not dropped: both outer columns are
    // painted.
    f.Line(3, clBlack, -10, 15, 100, 15);
    QCOMPARE(f.At(0, 15), kBlack);
    QCOMPARE(f.At(39, 15), kBlack);
  }

  void clearBrushTextKeepsBackground() {
    Fixture f;
    // The end point at 40 is excluded but lies past the last column, so each row is red from 0 to
    // 39.
    for (int y = 0; y < 30; ++y) f.Line(1, clRed, 0, y, 40, y);
    f.canvas.Brush().SetStyle(bsClear);
    f.canvas.Font().SetName("Arial Narow CE");
    f.canvas.Font().SetSize(12);
    f.canvas.Font().SetColor(clBlack);
    f.canvas.TextOut(2, 2, "i");
    int glyph = 0, background = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const QRgb p = f.At(x, y);
        // Only pure red counts as background, so blended edge pixels of the letter count as glyph.
        if (p == 0xff0000)
          ++background;
        else
          ++glyph;
      }
    QVERIFY(glyph > 0);
    // Of 1200 pixels more than 1000 must stay red, leaving the letter fewer than 200; a filled
    // text cell would also count against it.
    QVERIFY(background > 30 * 40 - 200);
    QCOMPARE(f.At(30, 10), QRgb(0xff0000));
  }

  void solidBrushTextFillsItsCell() {
    Fixture f;
    f.canvas.Brush().SetStyle(bsSolid);
    f.canvas.Brush().SetColor(clLime);
    f.canvas.Font().SetSize(12);
    f.canvas.TextOut(2, 2, "i");
    // The corner of the text cell holds no ink of the letter, so its colour comes from the brush.
    QCOMPARE(f.At(2, 2), Rgb(clLime));
  }

  void pointsAreAt96Dpi() {
    QCOMPARE(PointsToPixels(60), 80);
    // 65 x 96 / 72 is 86.67, so this case tells rounding from truncation, while 60 points give
    // exactly 80.
    QCOMPARE(PointsToPixels(65), 87);
  }

  void fontSubstitutionsResolve_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("resolved");
    QTest::newRow("Arial Narow CE") << "Arial Narow CE"
                                    << "DejaVu Sans Condensed";
    QTest::newRow("Arial Narrow") << "Arial Narrow"
                                  << "Liberation Sans Narrow";
    QTest::newRow("Arial Black") << "Arial Black"
                                 << "Liberation Sans";
    QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                   << "Liberation Sans";
    QTest::newRow("Small Fonts") << "Small Fonts"
                                 << "Liberation Sans";
  }
  void fontSubstitutionsResolve() {
    QFETCH(QString, asked);
    QFETCH(QString, resolved);
    // QFontInfo reports the family really matched, not the one requested, so the substitutes must
    // be installed for this to pass.
    QCOMPARE(QFontInfo(FontByPixelHeight(asked, 20, false)).family(), resolved);
  }
};

KAVOLT_TEST_MAIN(CanvasTest)
#include "test_canvas.moc"
