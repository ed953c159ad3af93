/*
 * Test entry point: creates the Qt application, registers runtime, data and form classes and the
 * test resources, then runs every test.
 */
#include "forms_test.h"

#include "core/routines_forms.h"
#include "platform/classes/rtlclasses.h"
#include "platform/data/datatypeinfo.h"

#include <QtWidgets/QApplication>

void RegisterTestResources();

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  DescribeRuntimeClasses();
  RegisterDataClasses();
  orvlib::InitializeForms();
  RegisterFormTestClasses();
  RegisterTestResources();
  // Lives on the stack for the whole run, so every test shares this application and its modal
  // timeout.
  TApplication app(nullptr);
  app.ModalTimeoutMs = 2000;
  return RUN_ALL_TESTS();
}
