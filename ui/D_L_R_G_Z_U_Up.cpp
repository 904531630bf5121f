#include "ui/D_L_R_G_Z_U_Up.h"

TForm1* Form1 = nullptr;

TForm1::TForm1() {
  SetCaption(QStringLiteral(
      "přístroje ke zvukové kartě KAVOLT ( SAMOTNÁ ) vstup LineIn ( do 1 V )   TORVIK"));
  SetClientSize(792, 539);
}
