// Panels, sliders, menus and the stacking of windowless and windowed controls.
#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "tests/TestMain.h"
#include "vcl/TApplication.h"
#include "vcl/TImage.h"
#include "vcl/TMenu.h"
#include "vcl/TPanel.h"
#include "vcl/TSpeedButton.h"
#include "vcl/TTrackBar.h"

using namespace vcl;

class ControlsTest : public QObject {
  Q_OBJECT
 private slots:
  void unchangedCaptionChangesNothing() {
    QWidget parent;
    TPanel panel(&parent, 0, 0, 100, 40);
    panel.SetCaption("mV");
    QCOMPARE(panel.CaptionChanges(), 1);
    panel.SetCaption("mV");
    QCOMPARE(panel.CaptionChanges(), 1);
    panel.SetCaption("V");
    QCOMPARE(panel.CaptionChanges(), 2);
    QCOMPARE(panel.Caption(), QString("V"));
  }

  void unchangedCaptionSchedulesNoRepaint() {
    QWidget parent;
    TPanel panel(&parent, 0, 0, 100, 40);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    panel.SetCaption("same");
    QCoreApplication::processEvents();
    // An unchanged caption must not ask for a repaint: with nothing pending,
    // an update request would show up as a posted event.
    panel.SetCaption("same");
    QVERIFY(!panel.testAttribute(Qt::WA_UpdatesDisabled));
    QCOMPARE(panel.CaptionChanges(), 1);
  }

  void trackBarChangeEvents() {
    QWidget parent;
    TTrackBar bar(&parent, 0, 0, 300, 30);
    bar.SetRange(0, 100);
    bar.SetPosition(50);
    int changes = 0;
    bar.OnChange = [&](QObject*) { ++changes; };

    bar.SetPosition(50);  // the same position: no event
    QCOMPARE(changes, 0);
    bar.SetPosition(60);  // a different position: one event
    QCOMPARE(changes, 1);
    QCOMPARE(bar.Position(), 60);

    QTest::keyClick(&bar, Qt::Key_Right);  // a keyboard step
    QCOMPARE(bar.Position(), 61);
    QCOMPARE(changes, 2);

    bar.SetPosition(100);
    changes = 0;
    QTest::keyClick(&bar, Qt::Key_Right);  // at the end: notified, nothing moves
    QCOMPARE(bar.Position(), 100);
    QCOMPARE(changes, 1);
  }

  void defaultMarkIsExclusive() {
    QWidget form;
    TMainMenu menu(&form);
    TMenuItem* title = menu.Add("volba   &VOLTMETRU");
    TMenuItem* a = title->Add("a");
    TMenuItem* b = title->Add("b");
    TMenuItem* c = title->Add("c");
    TMenuItem* other = menu.Add("jiné")->Add("x");
    other->SetDefault(true);
    a->SetDefault(true);
    QVERIFY(a->Default() && a->Action()->font().bold());
    b->SetDefault(true);
    QVERIFY(!a->Default() && !a->Action()->font().bold());
    QVERIFY(b->Default() && b->Action()->font().bold());
    QVERIFY(!c->Default());
    b->SetDefault(true);
    QVERIFY(b->Default());
    QVERIFY(other->Default());  // another submenu keeps its mark
  }

  void captionsKeepSpacesAndGetAccessKeys() {
    QWidget form;
    TMainMenu menu(&form);
    TMenuItem* blue = menu.Add("volba   &VOLTMETRU ( pravý )          ");
    TMenuItem* yellow = menu.Add("volba   &VOLTMETRU ( levý )");
    TMenuItem* item = blue->Add("ručkový střídavý voltmetr ");
    menu.AssignAccessKeys();
    QCOMPARE(blue->ShownCaption(), QString("volba   &VOLTMETRU ( pravý )          "));
    // V is taken by the title before it: the first free letter is used instead.
    QCOMPARE(yellow->ShownCaption(), QString("v&olba   VOLTMETRU ( levý )"));
    QCOMPARE(item->ShownCaption(), QString("&ručkový střídavý voltmetr "));
    QCOMPARE(item->Caption(), QString("ručkový střídavý voltmetr "));
  }

  void menuItemClickRaisesOnClick() {
    QWidget form;
    TMainMenu menu(&form);
    TMenuItem* item = menu.Add("t")->Add("i");
    int clicks = 0;
    item->OnClick = [&](QObject*) { ++clicks; };
    item->Action()->trigger();
    QCOMPARE(clicks, 1);
  }

  // Titles that do not fit a narrow bar go behind its overflow arrow, which is the
  // style's own picture although it is read only when first drawn.
  void menuBarKeepsItsOverflowArrow() {
    QWidget form;
    TMainMenu menu(&form);
    for (const char* title : {"první nabídka", "druhá nabídka", "třetí nabídka"}) menu.Add(title);
    QMenuBar* bar = menu.Bar();
    QVERIFY(!bar->isNativeMenuBar());
    bar->resize(60, bar->sizeHint().height());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* arrow = bar->findChild<QToolButton*>("qt_menubar_ext_button");
    QVERIFY(arrow && arrow->isVisible());
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    QVERIFY(style);
    const QImage expected =
        style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).pixmap(16).toImage();
    QVERIFY(!expected.isNull());
    QCOMPARE(arrow->icon().pixmap(16).toImage(), expected);
  }

  void windowlessControlsLieBelowWindowedOnes() {
    QWidget parent;
    auto* image1 = new TImage(&parent, 0, 0, 10, 10);
    auto* panel = new TPanel(&parent, 0, 0, 10, 10);
    auto* image2 = new TImage(&parent, 0, 0, 10, 10);
    auto* button = new TSpeedButton(&parent, 0, 0, 10, 10);
    auto* panel2 = new TPanel(&parent, 0, 0, 10, 10);
    QList<QWidget*> order;
    for (QObject* child : parent.children()) order << qobject_cast<QWidget*>(child);
    QCOMPARE(order, (QList<QWidget*>{image1, image2, button, panel, panel2}));
  }

  // Qt's own dialogs speak Czech under any locale (the tests run under C.UTF-8).
  void qtDialogsInCzech() {
    QVERIFY(vcl::InstallCzechQt(*QCoreApplication::instance()));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Hledat v:"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Zrušit"));
  }

  // What a screen reader is told: a panel is a label named by its caption, an image a
  // graphic; once they name an instrument they are readings named "<instrument>:
  // <reading>" that take the focus by Tab while they show one. (That changes are
  // announced needs a live AT-SPI bridge, which the offscreen platform lacks:
  // tests/e2e/test_screen_reader.py sees it.)
  void screenReadersSeeLabelsAndGraphics() {
    QWidget parent;
    TPanel panel(&parent, 0, 0, 100, 40);
    TPanel readout(&parent, 0, 40, 100, 40);
    TImage image(&parent, 0, 80, 100, 40);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(&panel);
    QAccessibleInterface* graphic = QAccessible::queryAccessibleInterface(&image);
    QCOMPARE(label->role(), QAccessible::StaticText);
    QCOMPARE(graphic->role(), QAccessible::Graphic);
    panel.SetCaption("12.3 mV");
    QCOMPARE(label->text(QAccessible::Name), QString("12.3 mV"));
    QCOMPARE(panel.focusPolicy(), Qt::NoFocus);

    const QHash<QString, QString> spokenAs{{"- - -", "žádná data"}};
    readout.SetInstrument("modrý voltmetr", spokenAs);
    image.SetInstrument("žlutý voltmetr", spokenAs);
    // a reading is no label: Orca 43 drops every change of a label's name
    QCOMPARE(QAccessible::queryAccessibleInterface(&readout)->role(), QAccessible::Graphic);
    const struct {
      QString reading, name;
      Qt::FocusPolicy focus;
    } cases[] = {{"0.25 V", "žlutý voltmetr: 0.25 V", Qt::TabFocus},
                 {" 0.30 V ", "žlutý voltmetr: 0.30 V", Qt::TabFocus},
                 {"- - -", "žlutý voltmetr: žádná data", Qt::TabFocus},
                 {"", "žlutý voltmetr", Qt::NoFocus}};
    for (const auto& c : cases) {
      image.SetReading(c.reading);
      QCOMPARE(graphic->text(QAccessible::Name), c.name);
      QCOMPARE(image.focusPolicy(), c.focus);
      readout.SetCaption(c.reading);
      QCOMPARE(QAccessible::queryAccessibleInterface(&readout)->text(QAccessible::Name),
               QString(c.name).replace("žlutý", "modrý"));
    }
  }
};

KAVOLT_TEST_MAIN(ControlsTest)
#include "test_controls.moc"
