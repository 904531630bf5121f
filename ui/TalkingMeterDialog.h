// "hlasový výstup": the talking meter's settings (tools/TalkingMeter.h): which reading is
// said aloud and how often. A plain non-modal Qt dialog, one at a time; the talking
// meter itself lives with the window and keeps talking when the dialog closes.
// Thread: window thread only.
#pragma once

#include <QDialog>

#include "tools/TalkingMeter.h"
#include "vcl/ScreenReaderEvents.h"

class QComboBox;
class QPushButton;
class TForm1;

namespace ui {

class TalkingMeterDialog : public QDialog {
  Q_OBJECT
 public:
  TalkingMeterDialog(QWidget* parent, tools::TalkingMeter& meter);

  QComboBox *reading, *pace;
  QPushButton* close;
  vcl::TNotice* message;  // why the voice cannot speak

 private:
  void Apply();
  tools::TalkingMeter& meter_;
};

// The window's talking meter (made on first use, fed by the window's engine).
tools::TalkingMeter& WindowTalkingMeter(TForm1& form);
// Opens the dialog (or raises the one already open) and returns it.
TalkingMeterDialog* OpenTalkingMeterDialog(TForm1& form);

}  // namespace ui
