// The main window's controls, captions, looks and menus as the program lays them out.
#include <QAccessible>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <map>

#include "audioio/InProcessDevice.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/Rows.h"
#include "vcl/TImage.h"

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
    QTest::addColumn<bool>("visible");  // after start-up
    const auto row = [](const char* name, const char* parent, bool v) {
      QTest::newRow(name) << QString(name) << QString(parent) << v;
    };
    for (const char* name : {"Image1", "Image3", "Image2", "Image4", "Image5", "Edit2", "TrackBar1", "Panel7",
                             "Panel8", "Panel9", "Panel1", "TrackBar2", "Panel14", "Panel18"})
      row(name, "", true);
    for (const char* name : {"Panel2", "Panel3", "Panel6", "Panel5", "Panel10"}) row(name, "", false);
    row("SpeedButton1", "Panel8", false);
    row("Panel11", "Panel8", true);
    row("Panel15", "Panel8", true);
    row("SpeedButton2", "Panel9", true);
    row("Panel12", "Panel9", true);
    row("Panel16", "Panel9", true);
    row("SpeedButton3", "Panel1", true);
    row("Panel13", "Panel1", true);
    row("Panel17", "Panel1", true);
  }
  void controls() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(bool, visible);
    auto* control = form->findChild<QWidget*>(name);
    QVERIFY(control);
    QWidget* expectedParent = parent.isEmpty() ? form->Client() : form->findChild<QWidget*>(parent);
    QCOMPARE(control->parentWidget(), expectedParent);
    QCOMPARE(control->isVisibleTo(control->parentWidget()), visible);
  }

  // Every control lies inside the window (a unit box's children inside their box), except
  // where the window's fixed layout puts a control's edge out of view.
  void controlsLieInsideTheWindow() {
    const QRect client = form->Client()->rect();
    // name -> the part of the control that must be in view
    const std::map<QString, QRect> overhangs{
        // The cases and strips are painted 800 px wide; their outer edges are never seen.
        {"Image1", QRect(0, 0, 792, 165)},
        {"Image3", QRect(0, 164, 792, 165)},
        {"Image2", QRect(0, 328, 792, 169)},
        {"Image4", QRect(0, 502, 792, 10)},
        {"Image5", QRect(0, 504, 792, 20)},
        // The frequency slider and the frequency readout end a few pixels past the right
        // edge; the readout's digits stay in view (captionsFitTheirPanels).
        {"TrackBar2", QRect(488, 507, 304, 30)},
        {"Panel5", QRect(398, 337, 394, 128)},
        // The two slider labels' bottom bevels lie under the bottom edge.
        {"Panel14", QRect(0, 506, 65, 33)},
        {"Panel18", QRect(368, 506, 121, 33)},
        // The caption strip and the amplitude note under the sliders lie wholly below the
        // window's bottom edge.
        {"Panel7", QRect()},
        {"Edit2", QRect()},
    };
    const QRegularExpression controlName("^(Image|Panel|Edit|TrackBar|SpeedButton)[0-9]+$");
    int checked = 0;
    for (QWidget* control : form->Client()->findChildren<QWidget*>()) {
      const QString name = control->objectName();
      if (!controlName.match(name).hasMatch()) continue;
      ++checked;
      const QRect place = control->geometry();
      const QRect inside = control->parentWidget()->rect();
      const auto overhang = overhangs.find(name);
      if (overhang == overhangs.end()) {
        QVERIFY2(inside.contains(place), qPrintable(name));
      } else if (overhang->second.isNull()) {
        QVERIFY2(!client.intersects(place), qPrintable(name));
      } else {
        QCOMPARE(place.intersected(client), overhang->second);
      }
    }
    QCOMPARE(checked, 28);  // 5 images, the edit, 2 sliders, 17 panels, 3 speed buttons
  }

  // The program's own texts on its panels at start-up.
  void startUpCaptions_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    const auto row = [](const char* name, const QString& caption) {
      QTest::newRow(name) << QString(name) << caption;
    };
    row("Panel7", QString(130, ' ') + "REGULACE AMPLITUDY     GENERÁTORU   HARMONICKÉHO    NAPĚTÍ    ");
    row("Panel11", "mA");
    row("Panel12", "V");
    row("Panel13", "V");
    row("Panel15", "střídavý voltmetr");
    row("Panel16", "střídavý voltmetr");
    row("Panel17", "střídavý zdroj");
    row("Panel2", "3.28 V");
    row("Panel3", "123 mA");
    row("Panel6", "0.18 V");
    row("Panel5", " 50 Hz");
    row("Panel10", "0.18 V");
    row("Panel14", "amplituda");
    row("Panel18", "frekvence [ 50Hz]" + QString(17, ' '));
  }
  void startUpCaptions() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    auto* panel = form->findChild<TPanel*>(name);
    QVERIFY(panel);
    QCOMPARE(panel->Caption(), caption);
  }

  void captionsFitTheirPanels_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("caption");
    // Every caption a panel has at start-up.
    for (TPanel* p : form->findChildren<TPanel*>())
      if (!p->Caption().trimmed().isEmpty())
        QTest::addRow("%s at start-up", qPrintable(p->objectName())) << p->objectName() << p->Caption();
    // The yellow unit label as ranging sets it.
    QTest::newRow("Panel11 mV") << "Panel11"
                                << "mV";
    QTest::newRow("Panel11 V") << "Panel11"
                               << "V";
    // The widest caption each readout can show: yellow up to a full-scale 2184.5 mV, blue
    // up to 2.21 V (the same input), the source voltage up to 1.88 V, the frequency 999 Hz.
    QTest::newRow("Panel3 2184.5 mV") << "Panel3"
                                      << "2184.5 mV";
    QTest::newRow("Panel3 1888.8 mV") << "Panel3"
                                      << "1888.8 mV";
    QTest::newRow("Panel2 2.21 V") << "Panel2"
                                   << "2.21 V";
    QTest::newRow("Panel10 1.88 V") << "Panel10"
                                    << "1.88 V";
    QTest::newRow("Panel6 1.88 V") << "Panel6"
                                   << "1.88 V";
    QTest::newRow("Panel5 999 Hz") << "Panel5"
                                   << "999 Hz";
  }
  void captionsFitTheirPanels() {
    // Drawn in the panel as it is and in the same panel made wide enough for anything:
    // the ink (whatever differs from the panel's colour inside its bevels) must be as wide
    // in both and stand inside the bevels, or the caption is cut.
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
          if (QColor(image.pixel(x, y)) != p->Color()) left = std::min(left, x), right = std::max(right, x);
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
    QVERIFY2(left >= inner.left() && right <= inner.right(),
             qPrintable(QString("ink %1..%2, inside the bevels %3..%4")
                            .arg(left)
                            .arg(right)
                            .arg(inner.left())
                            .arg(inner.right())));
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
    // Tab order: the readings top to bottom (each needle picture before its readout),
    // then TrackBar1, TrackBar2. Edit2, below the client area, takes no focus.
    const QStringList stops{"Image1",  "Panel3", "Image3", "Panel2",    "Image2",
                            "Panel10", "Panel6", "Panel5", "TrackBar1", "TrackBar2"};
    QStringList order;
    QWidget* w = form->Image1;
    do {
      if (stops.contains(w->objectName())) order << w->objectName();
      w = w->nextInFocusChain();
    } while (w != form->Image1);
    QCOMPARE(order, stops);
    QCOMPARE(form->Edit2->focusPolicy(), Qt::NoFocus);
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
    const std::pair<TPanel*, const char*> readouts[] = {{form->Panel3, "2184.5 mV"},
                                                        {form->Panel2, "2.21 V"},
                                                        {form->Panel6, "1.88 V"},
                                                        {form->Panel5, "999 Hz"}};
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
    const QStringList blue{"ručkový střídavý voltmetr ", "digitální střídavý voltmetr ",
                           "NEZOBRAZIT VOLTMETR"};
    const QStringList yellow{"ručkový střídavý voltmetr", "digitální střídavý voltmetr",
                             "NEZOBRAZIT VOLTMETR"};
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
    const std::pair<TPanel*, QString> readouts[] = {
        {form->Panel3, "žlutý voltmetr: "},   {form->Panel2, "modrý voltmetr: "},
        {form->Panel10, "voltmetr zdroje: "}, {form->Panel6, "voltmetr zdroje: "},
        {form->Panel5, "měřič frekvence: "},  {form->Panel11, ""}};
    for (const auto& [panel, instrument] : readouts) {
      QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(panel);
      QVERIFY(a11y);
      if (panel->Caption() != ui::kNoReading)
        QCOMPARE(a11y->text(QAccessible::Name), instrument + panel->Caption().trimmed());
    }
    // Nothing captured yet: the readout says so rather than a zero, in words.
    QCOMPARE(form->Panel3->Caption(), ui::kNoReading);
    QCOMPARE(QAccessible::queryAccessibleInterface(form->Panel3)->text(QAccessible::Name),
             QString("žlutý voltmetr: žádná data"));
  }

  // Screen readers name the sliders after their labels; each needle meter row carries its
  // menu's title (which names the channel) as its description.
  void slidersAndNeedleRowsAreNamed_data() {
    QTest::addColumn<QWidget*>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("amplitude") << static_cast<QWidget*>(form->TrackBar1) << "amplituda"
                               << "0,18 V";
    QTest::newRow("frequency") << static_cast<QWidget*>(form->TrackBar2) << "frekvence"
                               << "50 Hz";
    QTest::newRow("yellow") << static_cast<QWidget*>(form->Image1) << "žlutý voltmetr"
                            << "volba VOLTMETRU ( levý kanál-žlutý )";
    QTest::newRow("blue") << static_cast<QWidget*>(form->Image3) << "modrý voltmetr"
                          << "volba VOLTMETRU ( pravý kanál-modrý )";
    QTest::newRow("source") << static_cast<QWidget*>(form->Image2) << "voltmetr zdroje"
                            << "volba ZDROJE";
  }
  void slidersAndNeedleRowsAreNamed() {
    QFETCH(QWidget*, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QAccessibleInterface* a11y = QAccessible::queryAccessibleInterface(control);
    QVERIFY2(a11y->text(QAccessible::Name).startsWith(name), qPrintable(a11y->text(QAccessible::Name)));
    QCOMPARE(a11y->text(QAccessible::Description), description);
  }

  // A needle row is named after its reading while it shows a needle, and then takes the
  // focus; as a digital readout or hidden it leaves both to its readout panel.
  void needleRowReadsOnlyWhileItShowsANeedle() {
    const auto name = [this] {
      return QAccessible::queryAccessibleInterface(form->Image1)->text(QAccessible::Name);
    };
    bool done = true;
    form->MyIdleEvent(nullptr, done);
    QCOMPARE(name(), "žlutý voltmetr: žádná data");
    QCOMPARE(form->Image1->focusPolicy(), Qt::TabFocus);
    QVERIFY(form->Image1->isEnabled());
    form->digitlnstdavamprmetr50Hz1Click(nullptr);
    form->MyIdleEvent(nullptr, done);
    QCOMPARE(name(), QString("žlutý voltmetr"));
    QCOMPARE(form->Image1->focusPolicy(), Qt::NoFocus);
    form->rukovstejnosmrnamprmetr1Click(nullptr);
    form->MyIdleEvent(nullptr, done);
    QCOMPARE(name(), "žlutý voltmetr: žádná data");
  }

  // Whatever the menus choose, the digital readouts shown at the same time never cover
  // each other: every combination of the three rows' commands.
  void visibleReadoutsNeverOverlap() {
    auto& rows = form->Rows.values;
    const auto caption = [](const ui::WindowRow& row, std::size_t i) {
      return row.entry->commands[i].caption;
    };
    int modes = 0;
    for (std::size_t a = 0; a < rows[0].entry->commands.size(); ++a)
      for (std::size_t b = 0; b < rows[1].entry->commands.size(); ++b)
        for (std::size_t c = 0; c < rows[2].entry->commands.size(); ++c) {
          rows[0].items[a]->Click(), rows[1].items[b]->Click(), rows[2].items[c]->Click();
          ++modes;
          std::vector<TPanel*> shown;
          for (const ui::WindowRow& row : rows)
            for (TPanel* readout : row.readouts)
              if (readout && readout->Visible()) shown.push_back(readout);
          for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
              QVERIFY2(
                  !shown[i]->geometry().intersects(shown[j]->geometry()),
                  qPrintable(caption(rows[0], a) + " | " + caption(rows[1], b) + " | " + caption(rows[2], c) +
                             ": " + shown[i]->objectName() + " over " + shown[j]->objectName()));
        }
    QCOMPARE(modes, 3 * 3 * 4);
    for (const ui::WindowRow& row : rows) row.items[0]->Click();  // back to the needles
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
};

KAVOLT_TEST_MAIN(WindowLayoutTest)
#include "test_window_layout.moc"
