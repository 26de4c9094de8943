// SPDX-License-Identifier: MIT
// The dispatch point, the title, the standard boxes and the message loop.
#include "application.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <stdexcept>
#include <utility>

#include "form.h"
#include "wide_text.h"
#include "dispatch.h"
#include "window_texts.h"

namespace formkeeper::win32 {
namespace {

MessageBoxHook& Hook() {
  static MessageBoxHook hook;
  return hook;
}

TForm* g_main_form = nullptr;

void ShowBox(const MessageBoxRequest& request) {
  // Copied so a hook may replace itself while it runs.
  if (MessageBoxHook hook = Hook()) {
    hook(request);
    return;
  }
  // Owned by the active window, which the box disables while it is open;
  // with none (the form is not shown yet) the box disables the thread's
  // windows itself.
  HWND owner = GetActiveWindow();
  UINT flags = MB_OK | (request.error_icon ? MB_ICONERROR : 0);
  if (owner == nullptr) flags |= MB_TASKMODAL;
  MessageBoxW(owner, Widen(request.text).c_str(), Widen(request.caption).c_str(), flags);
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
  return std::exchange(Hook(), std::move(hook));
}

void ShowMessage(const std::string& text) { ShowBox({false, Application::Title(), text}); }

void Application::Initialize() {
  INITCOMMONCONTROLSEX classes = {sizeof classes,
                                  ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
  if (!InitCommonControlsEx(&classes)) {
    throw std::runtime_error("The common controls cannot be loaded");
  }
}

std::string Application::Title() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
  return window::ApplicationTitle(Narrow(path), LowerCase);
}

bool Application::Dispatch(const std::function<void()>& handler) {
  return window::RunHandler(handler, &ShowException);
}

void Application::ShowException(const std::string& message) {
  ShowBox({true, Title(), window::ErrorBoxText(message)});
}

int Application::Run(TForm& main_form) {
  g_main_form = &main_form;
  MSG message;
  int result;
  while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (main_form.Handle() != nullptr && main_form.PreTranslateMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  g_main_form = nullptr;
  return result == 0 ? static_cast<int>(message.wParam) : 1;
}

TForm* Application::MainForm() { return g_main_form; }

}  // namespace formkeeper::win32
