// SPDX-License-Identifier: MIT
// The main window on Windows (under wine): built from the shared design in
// creation order, scaled, restoring and saving the state file through its
// handlers, with the error box for a state file that cannot be read or
// written. Each test runs in a new temporary folder; message boxes go to a
// recording hook.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "formkeeper/control_kinds.h"
#include "main_form.h"
#include "main_window_design.h"
#include "test_support.h"

namespace formkeeper::window {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class MainWindowTest : public test::InTempFolder {
 protected:
  void SetUp() override {
    test::InTempFolder::SetUp();
    previous_hook_ = win32::SetMessageBoxHook(
        [this](const win32::MessageBoxRequest& box) { boxes_.push_back(box); });
    // Wine makes windows on an X display; cmake/wine-run.sh gives the wine
    // session one where Xvfb is installed.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (Xvfb not installed)";
    win32::Application::Initialize();
  }
  void TearDown() override {
    win32::SetMessageBoxHook(previous_hook_);
    test::InTempFolder::TearDown();
  }

  std::string StateFile() const { return test::ReadBytes(Folder() / "WXYZ.TXT"); }
  void WriteStateFile(const std::string& bytes) const {
    test::WriteBytes(Folder() / "WXYZ.TXT", bytes);
  }

  // The untouched file with some lines replaced.
  static std::string Edited(const std::map<std::string, std::string>& replaced) {
    std::string bytes = test::UntouchedStateFile();
    for (const auto& [from, to] : replaced) bytes.replace(bytes.find(from), from.size(), to);
    return bytes;
  }

  // A user's click on a button of the window.
  static void Click(const win32::TButton& button) { SendMessageW(button.Handle(), BM_CLICK, 0, 0); }

  std::vector<win32::MessageBoxRequest> boxes_;
  win32::MessageBoxHook previous_hook_;
};

RECT RectInParent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

TEST_F(MainWindowTest, BuiltFromTheDesignInCreationOrder) {
  TfrmMain frmMain;
  const WindowDesign& design = MainWindowDesign();
  ASSERT_EQ(frmMain.ComponentCount(), 34);
  ASSERT_EQ(design.controls.size(), 34u);
  EXPECT_EQ(frmMain.Caption(), "frmMain");

  // The kind the keeper gives each component follows from its class.
  const std::map<ControlClass, ControlKind> kinds = {{ControlClass::kEdit, ckEdit},
                                                     {ControlClass::kListBox, ckListBox},
                                                     {ControlClass::kComboBox, ckComboBox},
                                                     {ControlClass::kCheckBox, ckCheckBox},
                                                     {ControlClass::kRadioGroup, ckRadioGroup},
                                                     {ControlClass::kPageControl, ckPageControl}};
  int kept = 0;
  for (int i = 0; i < 34; ++i) {
    const ControlDesign& c = design.controls[static_cast<size_t>(i)];
    Component* component = frmMain.Components(i);
    ASSERT_EQ(component->Name(), c.name) << "component " << i;
    const KindAdapter* kind = KindTable::Classic().Find(*component);
    const auto expected = kinds.find(c.control_class);
    if (expected == kinds.end()) {
      EXPECT_EQ(kind, nullptr) << c.name << " is not kept";
    } else {
      EXPECT_EQ(kind, &ClassicKind(expected->second)) << c.name;
      ++kept;
    }
    // It lies in the window of its parent (a tab sheet in its tab control).
    const win32::TControl* control = frmMain.FindControl(c.name);
    HWND parent = c.parent.empty() ? frmMain.Handle() : frmMain.FindControl(c.parent)->Handle();
    EXPECT_EQ(GetParent(control->Handle()), parent) << c.name;
    // Of a page control's sheets only the active one is shown.
    const auto* sheet = dynamic_cast<const win32::TTabSheet*>(control);
    const bool visible = sheet != nullptr ? sheet->PageControl().ActivePage() == sheet : c.visible;
    EXPECT_EQ(control->Visible(), visible) << c.name;
  }
  EXPECT_EQ(kept, 19);

  // The design's settings, as the controls hold them.
  EXPECT_EQ(frmMain.PageControlA->ActivePageIndex(), 2);
  EXPECT_EQ(frmMain.PageControl1->ActivePageIndex(), 1);
  EXPECT_EQ(frmMain.PageControl2->ActivePageIndex(), -1);
  EXPECT_EQ(frmMain.PageControl3->ActivePageIndex(), 0);
  EXPECT_EQ(frmMain.PageControl4->ActivePageIndex(), -1);
  EXPECT_EQ(frmMain.PageControl5->ActivePageIndex(), 1);
  EXPECT_EQ(frmMain.ComboBox1->EditText(), "ComboBox1");
  EXPECT_EQ(frmMain.ComboBox2->Items().size(), 8u);
  EXPECT_EQ(frmMain.RadioGroup1->ItemIndex(), -1);
  EXPECT_EQ(frmMain.Edit6->Text(), "2");
  EXPECT_EQ(frmMain.Panel1->Caption(), "Panel1");
}

TEST_F(MainWindowTest, PositionsAndSizesAreTheDesignsScaled) {
  TfrmMain frmMain;
  const auto scaled = [&](int v) { return static_cast<int>(std::lround(v * frmMain.Scale())); };
  RECT client;
  GetClientRect(frmMain.Handle(), &client);
  EXPECT_EQ(client.right, scaled(444));
  EXPECT_EQ(client.bottom, scaled(325));
  for (const ControlDesign& c : MainWindowDesign().controls) {
    if (c.control_class == ControlClass::kTabSheet || c.align_client) continue;
    const RECT rect = RectInParent(frmMain.FindControl(c.name)->Handle());
    EXPECT_EQ(rect.left, scaled(c.rect.left)) << c.name;
    EXPECT_EQ(rect.top, scaled(c.rect.top)) << c.name;
    // A label sizes itself to its caption; a combo box's window holds its
    // drop-down list.
    if (c.control_class == ControlClass::kLabel) continue;
    EXPECT_EQ(rect.right - rect.left, scaled(c.rect.width)) << c.name;
    if (c.control_class != ControlClass::kComboBox) {
      EXPECT_EQ(rect.bottom - rect.top, scaled(c.rect.height)) << c.name;
    }
  }
}

TEST_F(MainWindowTest, UntouchedWindowWritesTheUntouchedStateFile) {
  {
    TfrmMain frmMain;
    EXPECT_TRUE(frmMain.Close());
    EXPECT_EQ(frmMain.Keeper(), nullptr);
  }
  // ASCII lines without a mark under an ANSI code page: the same bytes as
  // on every platform.
  EXPECT_EQ(StateFile(), test::UntouchedStateFile());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowTest, SavedStateIsRestoredAndWrittenBackAsItWas) {
  // Text of the ANSI code page in it, as the system's own programs write it.
  const std::string text = GetACP() == 950 ? "\xBC\xC6\xB6\x71" /* 數量 in Big5 */
                                           : "caf\xE9";         // café in 1252
  const std::string saved = Edited(
      {{"EDIT1=Edit1", "EDIT1=\"Hello, world\""},
       {"EDIT5=Edit5", "EDIT5=" + text},
       {"CHECKBOX2=0", "CHECKBOX2=1"},
       {"EDIT6=2", "EDIT6=7"},
       {"RADIOGROUP1=AAA,BBB,CCC,DDD,EEE,FFF,GGG;-1", "RADIOGROUP1=AAA,BBB,CCC,DDD,EEE,FFF,GGG;2"},
       {"PAGECONTROLA=2", "PAGECONTROLA=0"},
       {"COMBOBOX1=A,B,C,D,E,F;-1", "COMBOBOX1=A,B,C,D,E,F;4"}});
  WriteStateFile(saved);
  {
    TfrmMain frmMain;
    EXPECT_EQ(frmMain.Edit1->Text(), "Hello, world");
    EXPECT_EQ(frmMain.Edit5->Text(), GetACP() == 950 ? "數量" : "café");
    EXPECT_EQ(frmMain.Edit6->Text(), "7");
    EXPECT_EQ(frmMain.RadioGroup1->ItemIndex(), 2);
    EXPECT_EQ(frmMain.PageControlA->ActivePageIndex(), 0);
    EXPECT_EQ(frmMain.ComboBox1->EditText(), "E");
    // CheckBox2 came back checked: its click handler showed Panel2.
    EXPECT_TRUE(frmMain.CheckBox2->Checked());
    EXPECT_TRUE(frmMain.Panel2->Visible());
    EXPECT_TRUE(frmMain.Close());
  }
  EXPECT_EQ(StateFile(), saved);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowTest, CheckBox2ShowsAndHidesPanel2) {
  TfrmMain frmMain;
  EXPECT_FALSE(frmMain.Panel2->Visible());
  SendMessageW(frmMain.CheckBox2->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(frmMain.Panel2->Visible());
  frmMain.CheckBox2->SetChecked(false);
  EXPECT_FALSE(frmMain.Panel2->Visible());
}

TEST_F(MainWindowTest, Button1ReloadsWhatTheFileHoldsAndNothingWithoutOne) {
  WriteStateFile(Edited({{"EDIT1=Edit1", "EDIT1=saved"}}));
  TfrmMain frmMain;
  frmMain.Edit1->SetText("typed");
  frmMain.Edit2->SetText("typed too");
  Click(*frmMain.Button1);
  EXPECT_EQ(frmMain.Edit1->Text(), "saved");
  EXPECT_EQ(frmMain.Edit2->Text(), "Edit2");
  ASSERT_NE(frmMain.Keeper(), nullptr);

  std::filesystem::remove(Folder() / "WXYZ.TXT");
  frmMain.Edit1->SetText("typed");
  Click(*frmMain.Button1);
  EXPECT_EQ(frmMain.Edit1->Text(), "typed");
  EXPECT_NE(frmMain.Keeper(), nullptr);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainWindowTest, Button2ShowsEdit6InThePlainMessageBox) {
  TfrmMain frmMain;
  Click(*frmMain.Button2);
  frmMain.Edit6->SetText("9");
  Click(*frmMain.Button2);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].text, "2");
  EXPECT_EQ(boxes_[1].text, "9");
  for (const win32::MessageBoxRequest& box : boxes_) {
    EXPECT_FALSE(box.error_icon);
    EXPECT_EQ(box.caption, "main_window_test");
  }
}

// Another program holding the state file open without sharing it.
class FileHeldOpen {
 public:
  explicit FileHeldOpen(const std::filesystem::path& path)
      : handle_(CreateFileW(path.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~FileHeldOpen() { Release(); }
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Release() {
    if (Held()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

TEST_F(MainWindowTest, UnreadableFileAtStartShowsTheErrorBoxAndKeepsTheDesign) {
  const std::string saved = Edited({{"EDIT1=Edit1", "EDIT1=saved"}});
  WriteStateFile(saved);
  FileHeldOpen other(Folder() / "WXYZ.TXT");
  ASSERT_TRUE(other.Held());
  TfrmMain frmMain;
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(boxes_[0].error_icon);
  EXPECT_THAT(boxes_[0].text, StartsWith("Cannot open file \""));
  EXPECT_THAT(boxes_[0].text, HasSubstr("WXYZ.TXT\". "));
  EXPECT_EQ(boxes_[0].caption, "main_window_test");
  EXPECT_EQ(frmMain.Edit1->Text(), "Edit1");
  // The keeper was stored before the load: reload and close work.
  EXPECT_NE(frmMain.Keeper(), nullptr);
  other.Release();
  Click(*frmMain.Button1);
  EXPECT_EQ(frmMain.Edit1->Text(), "saved");
}

TEST_F(MainWindowTest, AFailedSaveKeepsTheWindowOpenAndTheNextCloseSavesAgain) {
  WriteStateFile(test::UntouchedStateFile());
  TfrmMain frmMain;
  frmMain.Edit1->SetText("changed");
  {
    FileHeldOpen other(Folder() / "WXYZ.TXT");
    ASSERT_TRUE(other.Held());
    SendMessageW(frmMain.Handle(), WM_CLOSE, 0, 0);
    EXPECT_NE(frmMain.Handle(), nullptr);
    EXPECT_NE(frmMain.Keeper(), nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(boxes_[0].error_icon);
    EXPECT_THAT(boxes_[0].text, StartsWith("Cannot create file \""));
    // Asked to end the session now, the window refuses too.
    EXPECT_EQ(SendMessageW(frmMain.Handle(), WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_NE(frmMain.Handle(), nullptr);
  }
  EXPECT_EQ(StateFile(), test::UntouchedStateFile());
  // The session ends: saved as a close saves.
  EXPECT_EQ(SendMessageW(frmMain.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_EQ(frmMain.Handle(), nullptr);
  EXPECT_EQ(StateFile(), Edited({{"EDIT1=Edit1", "EDIT1=changed"}}));
}

}  // namespace
}  // namespace formkeeper::window
