// The main window of the program.
#pragma once

#include "vcl/TForm.h"

class TForm1 : public vcl::TForm {
  Q_OBJECT
 public:
  TForm1();
};

extern TForm1* Form1;
