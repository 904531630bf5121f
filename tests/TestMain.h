// main() for the widget tests: the program's own application object (idle event,
// font substitutions, non-GLib dispatcher) instead of a plain QApplication.
#pragma once

#include <QTest>

#include "vcl/TApplication.h"

#define KAVOLT_TEST_MAIN(TestClass)         \
  int main(int argc, char** argv) {         \
    vcl::TApplication app(argc, argv);      \
    app.Initialize();                       \
    TestClass test;                         \
    return QTest::qExec(&test, argc, argv); \
  }
