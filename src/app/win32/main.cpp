// SPDX-License-Identifier: MIT
// The program entry on Windows: the common controls, the main window frmMain
// (which restores its state as it is created), and the message loop until
// the window closes. No command line, no environment: the state file is
// "WXYZ.TXT" in the folder the program was started from.
#include <windows.h>

#include "application.h"
#include "main_form.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show_command) {
  using formkeeper::win32::Application;
  int exit_code = 1;
  // Only a window that cannot be built gets here with an error: the error
  // box says why and the program ends.
  Application::Dispatch([&] {
    Application::Initialize();
    formkeeper::window::TfrmMain frmMain;
    frmMain.Show(show_command);
    exit_code = Application::Run(frmMain);
  });
  return exit_code;
}
