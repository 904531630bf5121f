// The main window's controls, captions, looks and menus as the program lays them out.
#include <QAccessible>
#include <QMenuBar>
#include <QTest>

#include "audioio/InProcessDevice.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

using namespace vcl;

class WindowLayoutTest : public QObject {
  Q_OBJECT
  std::unique_ptr<TForm1> form;

 private slots:
  void initTestCase() {
    audioio::InProcessDevice::Install();
    form = std::make_unique<TForm1>();
  }
  void cleanupTestCase() { form.reset(); }

  void window() {
    QCOMPARE(form->Caption(),
             QString("přístroje ke zvukové kartě KAVOLT ( SAMOTNÁ ) vstup LineIn ( do 1 V )   TORVIK"));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->Client()->size(), QSize(792, 539));
  }

  void controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("visible");  // after start-up
    const auto row = [](const char* name, const char* parent, int l, int t, int w, int h, bool v) {
      QTest::newRow(name) << QString(name) << QString(parent) << QRect(l, t, w, h) << v;
    };
    row("Image1", "", -4, 0, 800, 165, true);
    row("Image3", "", -4, 164, 800, 165, true);
    row("Image2", "", -4, 328, 800, 169, true);
    row("Image4", "", 0, 502, 800, 10, true);
    row("Image5", "", 0, 504, 800, 20, true);
    row("Edit2", "", 56, 550, 149, 19, true);
    row("TrackBar1", "", 64, 507, 305, 30, true);
    row("Panel7", "", -12, 556, 801, 13, true);
    row("Panel8", "", 342, 10, 100, 69, true);
    row("Panel9", "", 342, 174, 100, 69, true);
    row("Panel1", "", 348, 338, 100, 69, true);
    row("Panel2", "", 176, 173, 449, 120, false);
    row("Panel3", "", 176, 9, 449, 120, false);
    row("Panel6", "", 0, 337, 398, 128, false);
    row("Panel5", "", 398, 337, 398, 128, false);
    row("Panel10", "", 176, 337, 449, 120, false);
    row("TrackBar2", "", 488, 507, 313, 30, true);
    row("Panel14", "", 0, 506, 65, 35, true);
    row("Panel18", "", 368, 506, 121, 35, true);
    row("SpeedButton1", "Panel8", 8, 48, 85, 14, false);
    row("Panel11", "Panel8", 7, 5, 86, 40, true);
    row("Panel15", "Panel8", 9, 48, 83, 14, true);
    row("SpeedButton2", "Panel9", 8, 48, 85, 14, true);
    row("Panel12", "Panel9", 7, 5, 86, 43, true);
    row("Panel16", "Panel9", 9, 48, 83, 14, true);
    row("SpeedButton3", "Panel1", 8, 48, 85, 14, true);
    row("Panel13", "Panel1", 7, 5, 86, 43, true);
    row("Panel17", "Panel1", 9, 48, 83, 14, true);
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(bool, visible);
    auto* control = form->findChild<QWidget*>(name);
    QVERIFY(control);
    QWidget* expectedParent = parent.isEmpty() ? form->Client() : form->findChild<QWidget*>(parent);
    QCOMPARE(control->parentWidget(), expectedParent);
    QCOMPARE(control->geometry(), place);
    QCOMPARE(control->isVisibleTo(control->parentWidget()), visible);
  }

  void creationOrderAndStacking() {
    // Windowless controls (images) lie below every windowed one, each group in creation order.
    QStringList order;
    for (QObject* child : form->Client()->children())
      if (!child->objectName().isEmpty()) order << child->objectName();
    QCOMPARE(order, (QStringList{"Image1", "Image3", "Image2", "Image4", "Image5", "Edit2", "TrackBar1",
                                 "Panel7", "Panel8", "Panel9", "Panel1", "Panel2", "Panel3", "Panel6",
                                 "Panel5", "Panel10", "TrackBar2", "Panel14", "Panel18"}));
    QStringList box;
    for (QObject* child : form->Panel9->children()) box << child->objectName();
    QCOMPARE(box, (QStringList{"SpeedButton2", "Panel12", "Panel16"}));
  }

  void panels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");  // at start-up
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("outer");
    QTest::addColumn<int>("inner");
    QTest::addColumn<int>("bevelWidth");
    QTest::addColumn<int>("border");
    QTest::addColumn<QString>("colour");  // "" = button face
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QString>("fontColour");
    const auto row = [](const char* name, QString caption, TAlignment a, TBevelCut o, TBevelCut i, int w,
                        TBorderStyle b, const char* colour, const char* face, int h, bool bold,
                        const char* fontColour) {
      QTest::newRow(name) << QString(name) << caption << int(a) << int(o) << int(i) << w << int(b)
                          << QString(colour) << QString(face) << h << bold << QString(fontColour);
    };
    row("Panel7", QString(130, ' ') + "REGULACE AMPLITUDY     GENERÁTORU   HARMONICKÉHO    NAPĚTÍ    ",
        taLeftJustify, bvNone, bvNone, 1, bsNone, "", "Small Fonts", 8, false, "#000000");
    row("Panel8", "", taCenter, bvLowered, bvLowered, 3, bsNone, "#000000", "Arial Narrow", 64, true, "#ffff00");
    row("Panel9", "", taCenter, bvLowered, bvLowered, 3, bsNone, "#000000", "Arial Black", 61, true, "#00ffff");
    row("Panel1", "", taCenter, bvLowered, bvLowered, 3, bsNone, "#000000", "Arial Black", 48, true, "#ff0000");
    row("Panel11", "mA", taCenter, bvNone, bvNone, 1, bsNone, "#000000", "Arial Black", 47, true, "#ffff00");
    row("Panel12", "V", taCenter, bvNone, bvNone, 1, bsNone, "#000000", "Arial Black", 48, true, "#00ffff");
    row("Panel13", "V", taCenter, bvNone, bvNone, 1, bsNone, "#000000", "Arial Black", 47, true, "#ff0000");
    row("Panel15", "střídavý voltmetr", taCenter, bvNone, bvRaised, 1, bsNone, "", "Arial Narrow", 11, false, "#000000");
    row("Panel16", "střídavý voltmetr", taCenter, bvNone, bvRaised, 1, bsNone, "", "Arial Narrow", 11, false, "#000000");
    row("Panel17", "střídavý zdroj", taCenter, bvNone, bvRaised, 1, bsNone, "", "Arial Narrow", 11, false, "#000000");
    row("Panel2", "3.28 V", taCenter, bvLowered, bvLowered, 4, bsSingle, "#000000", "Arial Black", 87, true, "#00ffff");
    row("Panel3", "123 mA", taCenter, bvLowered, bvLowered, 4, bsSingle, "#000000", "Arial Black", 80, true, "#ffff00");
    row("Panel6", "0.18 V", taCenter, bvLowered, bvLowered, 4, bsSingle, "#000000", "Arial Black", 87, true, "#00ff00");
    row("Panel5", " 50 Hz", taCenter, bvLowered, bvLowered, 4, bsSingle, "#000000", "Arial Black", 87, true, "#00ff00");
    row("Panel10", "0.18 V", taCenter, bvLowered, bvLowered, 4, bsSingle, "#000000", "Arial Black", 87, true, "#00ff00");
    row("Panel14", "amplituda", taCenter, bvLowered, bvRaised, 1, bsNone, "", "MS Sans Serif", 11, true, "#000000");
    row("Panel18", "frekvence [ 50Hz]" + QString(17, ' '), taLeftJustify, bvLowered, bvRaised, 1, bsNone, "",
        "MS Sans Serif", 11, true, "#000000");
  }
  void panels() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, alignment);
    QFETCH(int, outer);
    QFETCH(int, inner);
    QFETCH(int, bevelWidth);
    QFETCH(int, border);
    QFETCH(QString, colour);
    QFETCH(QString, face);
    QFETCH(int, height);
    QFETCH(bool, bold);
    QFETCH(QString, fontColour);
    auto* panel = form->findChild<TPanel*>(name);
    QVERIFY(panel);
    QCOMPARE(panel->Caption(), caption);
    QCOMPARE(int(panel->Alignment()), alignment);
    QCOMPARE(int(panel->BevelOuter()), outer);
    QCOMPARE(int(panel->BevelInner()), inner);
    QCOMPARE(panel->BevelWidth(), bevelWidth);
    QCOMPARE(int(panel->BorderStyle()), border);
    QCOMPARE(panel->Color(), colour.isEmpty() ? BtnFace() : QColor(colour));
    QCOMPARE(panel->FontName(), face);
    QCOMPARE(panel->FontHeight(), height);
    QCOMPARE(panel->FontBold(), bold);
    QCOMPARE(panel->FontColor(), QColor(fontColour));
    QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
  }

  void readoutCaptionsFitTheirPanels_data() {
    // The widest caption each readout can show: yellow up to a full-scale 2184.5 mV, blue
    // up to 2.21 V (the same input), the source voltage up to 1.88 V, the frequency 999 Hz.
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Panel3 2184.5 mV") << "Panel3" << "2184.5 mV";
    QTest::newRow("Panel3 1888.8 mV") << "Panel3" << "1888.8 mV";
    QTest::newRow("Panel2 2.21 V") << "Panel2" << "2.21 V";
    QTest::newRow("Panel10 1.88 V") << "Panel10" << "1.88 V";
    QTest::newRow("Panel6 1.88 V") << "Panel6" << "1.88 V";
    QTest::newRow("Panel5 999 Hz") << "Panel5" << "999 Hz";
  }
  void readoutCaptionsFitTheirPanels() {
    // Drawn in the panel as it is and in the same panel made wide enough for anything:
    // the ink must be as wide in both and stand inside the bevels, or the reading is cut.
    QFETCH(QString, panel);
    QFETCH(QString, caption);
    auto* p = form->findChild<TPanel*>(panel);
    QVERIFY(p);
    const QString before = p->Caption();
    const QSize size = p->size();
    p->SetCaption(caption);
    const auto inkColumns = [p] {
      const QImage image = p->grab().toImage();
      const QRect inner = p->InnerRect();
      int left = inner.right() + 1, right = -1;
      for (int x = inner.left(); x <= inner.right(); ++x)
        for (int y = inner.top(); y <= inner.bottom(); ++y)
          if ((image.pixel(x, y) & 0xffffff) != 0) left = std::min(left, x), right = std::max(right, x);
      return std::pair{left, right};
    };
    const auto [left, right] = inkColumns();
    p->resize(size.width() + 400, size.height());
    const auto [wideLeft, wideRight] = inkColumns();
    p->resize(size);
    p->SetCaption(before);
    const QRect inner = p->InnerRect();
    qInfo("%s \"%s\": ink %d px wide, inner width %d px", qPrintable(panel), qPrintable(caption),
          wideRight - wideLeft + 1, inner.width());
    QCOMPARE(right - left, wideRight - wideLeft);
    QVERIFY(left > inner.left() && right < inner.right());
  }

  void speedButtonsAndEdit() {
    QCOMPARE(form->SpeedButton1->Caption(), QString("st ampérmetr"));
    QCOMPARE(form->SpeedButton2->Caption(), QString("st.  voltmetr"));
    QCOMPARE(form->SpeedButton3->Caption(), QString("st. zdroj "));
    for (auto* b : {form->SpeedButton1, form->SpeedButton2, form->SpeedButton3}) QVERIFY(!b->Enabled());
    QCOMPARE(form->Edit2->Text(), QString(" nastavení amplitudy"));
    QVERIFY(form->Edit2->isReadOnly());
    QCOMPARE(form->Edit2->height(), 19);
  }

  void sliders() {
    QCOMPARE(form->TrackBar1->Min(), 0);
    QCOMPARE(form->TrackBar1->Max(), 32767);
    QCOMPARE(form->TrackBar1->Position(), 3000);
    QCOMPARE(form->TrackBar1->tickInterval(), 500);
    QCOMPARE(form->TrackBar2->Min(), 20);
    QCOMPARE(form->TrackBar2->Max(), 999);
    QCOMPARE(form->TrackBar2->Position(), 50);
    QCOMPARE(form->TrackBar2->tickInterval(), 20);
    for (auto* bar : {form->TrackBar1, form->TrackBar2}) {
      QCOMPARE(bar->ThumbLength(), 25);
      QCOMPARE(bar->singleStep(), 1);
      QCOMPARE(bar->pageStep(), 2);
      QCOMPARE(bar->tickPosition(), QSlider::TicksAbove);
    }
    // Tab order: Edit2, TrackBar1, TrackBar2.
    const auto nextTabStop = [](QWidget* w) {
      do w = w->nextInFocusChain();
      while (!(w->focusPolicy() & Qt::TabFocus));
      return w;
    };
    QCOMPARE(nextTabStop(form->Edit2), static_cast<QWidget*>(form->TrackBar1));
    QCOMPARE(nextTabStop(form->TrackBar1), static_cast<QWidget*>(form->TrackBar2));
  }

  void slidersPaintTheWindowColour() {
    // Behind its groove, ticks and thumb a slider shows the window colour, not the footer
    // strip's grey ramp below it: its top row, between the tick marks, is all window colour.
    const QImage client = form->Client()->grab().toImage();
    for (TTrackBar* bar : {form->TrackBar1, form->TrackBar2}) {
      const QRect place = bar->geometry();
      int windowColour = 0;
      for (int x = place.left(); x <= place.right(); ++x)
        windowColour += QColor(client.pixel(x, place.top())) == BtnFace();
      QVERIFY2(windowColour > place.width() * 9 / 10, qPrintable(bar->objectName()));
    }
  }

  void savePictures() {
    // The window with every readout at its widest caption, for a look by eye
    // (KAVOLT_WINDOW_PNG=file.png).
    const QString png = qEnvironmentVariable("KAVOLT_WINDOW_PNG");
    if (png.isEmpty()) QSKIP("set KAVOLT_WINDOW_PNG to a file name to save the window");
    const std::pair<TPanel*, const char*> readouts[] = {
        {form->Panel3, "2184.5 mV"}, {form->Panel2, "2.21 V"}, {form->Panel6, "1.88 V"}, {form->Panel5, "999 Hz"}};
    for (const auto& [panel, caption] : readouts) {
      panel->SetCaption(caption);
      panel->SetVisible(true);
    }
    QVERIFY(form->Client()->grab().save(png));
    for (const auto& [panel, caption] : readouts) panel->SetVisible(false);
  }

  void menus() {
    const auto& titles = form->MainMenu1->Items();
    QCOMPARE(int(titles.size()), 4);
    QCOMPARE(titles[0]->Caption(), QString("návod"));
    QCOMPARE(titles[1]->Caption(), "volba   &VOLTMETRU ( pravý kanál-modrý )" + QString(10, ' '));
    QCOMPARE(titles[2]->Caption(), "volba   &VOLTMETRU ( levý kanál-žlutý )" + QString(14, ' '));
    QCOMPARE(titles[3]->Caption(), QString(45, ' ') + "volba   &ZDROJE ");
    QCOMPARE(form->propojtevstupLINEINaLINEOUTnamixnmpultunastavteWAVEMASTERLINEINnamaximum1->Caption(),
             QString("na mixážním pultu nastavte posuvné regulátory WAVE a  VOLUME na maximum, zvolte vstup "
                     "RECORD LINE IN a nastavte posuvným ovládačem maximum. "));
    const QStringList blue{"ručkový střídavý voltmetr ", "digitální střídavý voltmetr ", "NEZOBRAZIT VOLTMETR"};
    const QStringList yellow{"ručkový střídavý voltmetr", "digitální střídavý voltmetr", "NEZOBRAZIT VOLTMETR"};
    const QStringList source{"ručkový voltmetr střídavého zdroje ", "digitální voltmetr střídavého zdroje ",
                             "digitální voltmetr střídavého zdroje  a digitální měřič frekvence ",
                             "NEZOBRAZIT VOLTMETR ZDROJE"};
    const auto captions = [](const TMenuItem* title) {
      QStringList list;
      for (const auto& item : title->Items()) list << item->Caption();
      return list;
    };
    QCOMPARE(captions(titles[1].get()), blue);
    QCOMPARE(captions(titles[2].get()), yellow);
    QCOMPARE(captions(titles[3].get()), source);
    // Default marks at load: the needle items of the blue and yellow rows; none on the source row.
    QVERIFY(form->rukovstejnosmrnvoltmetr1->Default());
    QVERIFY(form->rukovstejnosmrnamprmetr1->Default());
    for (const auto& item : titles[3]->Items()) QVERIFY(!item->Default());
    // The yellow title's V is taken by the blue title: another letter is its access key.
    QVERIFY(titles[2]->ShownCaption().contains('&'));
    QVERIFY(!titles[2]->ShownCaption().contains("&V"));
  }

  void allMenuTitlesStayInView() {
    QMenuBar* bar = form->MainMenu1->Bar();
    bar->resize(792, bar->sizeHint().height());
    for (const auto& title : form->MainMenu1->Items()) {
      const QRect place = bar->actionGeometry(title->Action());
      QVERIFY2(!place.isEmpty() && place.right() < 792, qPrintable(title->Caption()));
    }
  }

  void readoutsAreAccessible() {
    form->MyIdleEvent(nullptr, *std::make_unique<bool>(true));
    for (TPanel* panel : {form->Panel3, form->Panel2, form->Panel10, form->Panel6, form->Panel5, form->Panel11}) {
      QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(panel);
      QVERIFY(a11y);
      QCOMPARE(a11y->text(QAccessible::Name), panel->Caption());
    }
    // Nothing captured yet: the readout says so rather than a zero.
    QCOMPARE(QAccessible::queryAccessibleInterface(form->Panel3)->text(QAccessible::Name), QString("- - -"));
  }

  // Screen readers name the sliders after their labels and each needle meter row after its
  // menu's title; a row carries its needle's reading while it shows a needle.
  void slidersAndNeedleRowsAreNamed_data() {
    QTest::addColumn<QWidget*>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("amplitude") << static_cast<QWidget*>(form->TrackBar1) << "amplituda";
    QTest::newRow("frequency") << static_cast<QWidget*>(form->TrackBar2) << "frekvence";
    QTest::newRow("yellow") << static_cast<QWidget*>(form->Image1) << "volba VOLTMETRU ( levý kanál-žlutý )";
    QTest::newRow("blue") << static_cast<QWidget*>(form->Image3) << "volba VOLTMETRU ( pravý kanál-modrý )";
    QTest::newRow("source") << static_cast<QWidget*>(form->Image2) << "volba ZDROJE";
  }
  void slidersAndNeedleRowsAreNamed() {
    QFETCH(QWidget*, control);
    QFETCH(QString, name);
    QCOMPARE(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), name);
  }

  void needleRowReadsOnlyWhileItShowsANeedle() {
    const auto reading = [this] { return QAccessible::queryAccessibleInterface(form->Image1)->text(QAccessible::Description); };
    bool done = true;
    form->MyIdleEvent(nullptr, done);
    QCOMPARE(reading(), form->Panel3->Caption());
    form->digitlnstdavamprmetr50Hz1Click(nullptr);
    form->MyIdleEvent(nullptr, done);
    QCOMPARE(reading(), QString());
    form->rukovstejnosmrnamprmetr1Click(nullptr);
    form->MyIdleEvent(nullptr, done);
    QCOMPARE(reading(), form->Panel3->Caption());
  }
};

KAVOLT_TEST_MAIN(WindowLayoutTest)
#include "test_window_layout.moc"
