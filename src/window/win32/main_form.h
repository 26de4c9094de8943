// SPDX-License-Identifier: MIT
// The main window frmMain on Windows: the shared design built over the
// Win32 component layer, and its handlers. Its keeper restores the controls
// from the state file "WXYZ.TXT" when the window is created and writes them
// back when it closes; Button1 reloads the file, Button2 shows Edit6's
// number, CheckBox2 shows or hides the panel that holds Edit6 and its
// spinner.
#pragma once

#include <memory>

#include "form.h"
#include "formkeeper/user_config.h"
#include "page_control.h"
#include "std_controls.h"

namespace formkeeper::window {

class TfrmMain : public win32::TForm {
 public:
  // Builds the 34 components in their creation order, then runs FormCreate
  // through the dispatch point: a state file that cannot be read shows the
  // error box and the window keeps its design values (and its keeper). The
  // window is not shown yet. Throws what the builder throws.
  TfrmMain();
  ~TfrmMain() override;

  // The window's keeper: nullptr before FormCreate and after a successful
  // close.
  TUserConfig* Keeper() const { return X.get(); }

  // The handlers. The window runs them through the dispatch point; they
  // catch nothing, so a state file error reaches the error box.
  // FormCreate: a new keeper in X, then loads the state file.
  void FormCreate();
  // Reload: replaces the keeper, then loads the state file.
  void Button1Click();
  // Shows Edit6's text in the plain message box.
  void Button2Click();
  // Panel2 is visible exactly while CheckBox2 is checked.
  void CheckBox2Click();
  // Saves the state file, then releases the keeper. When the save throws the
  // keeper stays and the close is abandoned.
  void FormClose();

  // The components, in creation order.
  win32::TPageControl* PageControlA = nullptr;
  win32::TTabSheet* TabSheet1 = nullptr;
  win32::TEdit* Edit1 = nullptr;
  win32::TRadioGroup* RadioGroup1 = nullptr;
  win32::TTabSheet* TabSheet2 = nullptr;
  win32::TPanel* Panel1 = nullptr;
  win32::TCheckBox* CheckBox1 = nullptr;
  win32::TListBox* ListBox1 = nullptr;
  win32::TComboBox* ComboBox1 = nullptr;
  win32::TTabSheet* TabSheet3 = nullptr;
  win32::TPageControl* PageControl1 = nullptr;
  win32::TTabSheet* TabSheet4 = nullptr;
  win32::TPageControl* PageControl2 = nullptr;
  win32::TPageControl* PageControl3 = nullptr;
  win32::TTabSheet* TabSheet6 = nullptr;
  win32::TEdit* Edit4 = nullptr;
  win32::TTabSheet* TabSheet5 = nullptr;
  win32::TPageControl* PageControl4 = nullptr;
  win32::TComboBox* ComboBox2 = nullptr;
  win32::TListBox* ListBox2 = nullptr;
  win32::TEdit* Edit2 = nullptr;
  win32::TPageControl* PageControl5 = nullptr;
  win32::TTabSheet* TabSheet7 = nullptr;
  win32::TLabel* Label1 = nullptr;
  win32::TEdit* Edit3 = nullptr;
  win32::TTabSheet* TabSheet8 = nullptr;
  win32::TEdit* Edit5 = nullptr;
  win32::TPanel* Panel2 = nullptr;
  win32::TLabel* Label2 = nullptr;
  win32::TEdit* Edit6 = nullptr;
  win32::TUpDown* UpDown1 = nullptr;
  win32::TCheckBox* CheckBox2 = nullptr;
  win32::TButton* Button1 = nullptr;
  win32::TButton* Button2 = nullptr;

 private:
  // Points field at the component named name, which must be of its class.
  template <class T>
  void Bind(T*& field, const char* name);

  std::unique_ptr<TUserConfig> X;
};

}  // namespace formkeeper::window
