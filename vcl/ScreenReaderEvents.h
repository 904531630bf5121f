// What a screen reader hears when a control changes while it keeps the focus, and notices
// that appear while the focus stays where it is.
//
// Qt 6.4's AT-SPI bridge sends a changed accessible name or description with the changed
// object itself where AT-SPI puts the new text. Orca 43 cannot speak that ("bad content
// sent to speak()" in its log), keeps the object as the old name and then drops every
// later change as "the same as new name". For a control given to SpeakChanges those two
// events go out from here instead, on the bridge's own connection, carrying the new text
// as AT-SPI defines them; every other event and every other control keeps Qt's way.
//
// So a control that a screen reader should follow while it has the focus (a reading, a
// table cell, a statistic) calls SpeakChanges once and then sets its accessible name or
// description as usual; the screen reader says the new text when it changes.
// Thread: window thread only.
#pragma once

#include <QLabel>
#include <QString>

class QComboBox;
class QWidget;

namespace vcl {

// From now on, `control`'s accessible name and description changes reach the screen
// reader with their new text (Orca speaks them while `control` has the focus). A slider
// among them speaks no position of its own: it is heard by its description ("0,34 V").
// Orca 43 drops every name and text change of a label: a QLabel given here is followed
// while it gets the focus, not as it changes (vcl::TPanel readings are no labels).
// Call it before the control is shown to a screen reader (its accessible interface is
// made anew).
void SpeakChanges(QWidget& control);

// Orca 43 says a Qt combo box's name and role, never the choice shown, nor a new one:
// from now on `list`'s accessible description is its current text, given to SpeakChanges,
// so that the choice is said with its name and again when it changes.
void SpeakChoice(QComboBox& list);

// Whether SpeakChanges was given `object` (for the layer's accessible interfaces).
bool IsSpoken(const QObject* object);

// A label whose every new message is said at once by the screen reader, wherever the
// focus is (an AT-SPI notification that shows): results and refusals in a dialog. It
// stays a label on screen.
class TNotice : public QLabel {
  Q_OBJECT
 public:
  explicit TNotice(const QString& idleName, QWidget* parent = nullptr);
  // Shows `text` and says it; an empty text clears the label and says nothing.
  void Say(const QString& text);

 private:
  QString idleName_;
};

}  // namespace vcl
