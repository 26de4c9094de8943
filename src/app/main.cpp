// SPDX-License-Identifier: MIT
// The program entry: the application object, the main window frmMain, and
// the message loop until the window closes. A session that ends while the
// window is open saves the state as a close does (SessionGuard).
#include "application.h"
#include "main_form.h"
#include "session_guard.h"

int main(int argc, char* argv[]) {
  formkeeper::window::Application application(argc, argv);
  formkeeper::window::TfrmMain frmMain;
  formkeeper::SessionGuard session_guard(frmMain);
  frmMain.show();
  return application.exec();
}
