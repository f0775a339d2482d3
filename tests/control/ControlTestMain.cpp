// This file holds the main function of the control tests: one Qt application for all of them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include "platform/ui/TApplication.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The tests draw real widgets; without a display they go to the offscreen platform, also when
  // the test list is read without the test environment.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
  Application->Initialize();
  return RUN_ALL_TESTS();
}
