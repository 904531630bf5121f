// Hands the window one capture buffer through its capture component, as the sound
// thread delivers it: the window shows readings only while its input delivers.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <cstdint>
#include <vector>

#include "audioio/InProcessDevice.h"
#include "ui/D_L_R_G_Z_U_Up.h"

inline void DeliverCapture(TForm1& form, const std::vector<std::int16_t>& buffer) {
  const auto before = form.AudioIn1->FilledBuffers();
  audioio::InProcessDevice::Capturing()->Capture(buffer);
  QCoreApplication::processEvents();
  QCOMPARE(form.AudioIn1->FilledBuffers(), before + 1);
}
