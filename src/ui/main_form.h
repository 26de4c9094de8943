// The main window frmMain: an assortment of input controls on nested tab
// pages whose state its keeper restores from the state file "WXYZ.TXT" when
// the window is created and writes back when it closes. A button reloads the
// file, a second shows Edit6's number, and CheckBox2 shows or hides the panel
// that holds Edit6 and its spinner.
#pragma once

#include <memory>

#include "form.h"
#include "page_control.h"
#include "std_controls.h"
#include "formkeeper/user_config.h"

namespace formkeeper {

// The state file's name: relative, so it lives in the current folder.
inline constexpr const char* kStateFileName = "WXYZ.TXT";

class TfrmMain : public TForm {
  Q_OBJECT

 public:
  // Builds the 34 components in their creation order, then runs FormCreate
  // through the dispatch point: a state file that cannot be read shows the
  // error box and the window keeps its design values (and its keeper).
  explicit TfrmMain(QWidget* parent = nullptr);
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
  TPageControl* PageControlA = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TEdit* Edit1 = nullptr;
  TRadioGroup* RadioGroup1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TPanel* Panel1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet4 = nullptr;
  TPageControl* PageControl2 = nullptr;
  TPageControl* PageControl3 = nullptr;
  TTabSheet* TabSheet6 = nullptr;
  TEdit* Edit4 = nullptr;
  TTabSheet* TabSheet5 = nullptr;
  TPageControl* PageControl4 = nullptr;
  TComboBox* ComboBox2 = nullptr;
  TListBox* ListBox2 = nullptr;
  TEdit* Edit2 = nullptr;
  TPageControl* PageControl5 = nullptr;
  TTabSheet* TabSheet7 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit3 = nullptr;
  TTabSheet* TabSheet8 = nullptr;
  TEdit* Edit5 = nullptr;
  TPanel* Panel2 = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* Edit6 = nullptr;
  TUpDown* UpDown1 = nullptr;
  TCheckBox* CheckBox2 = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;

 private:
  // One function per tab page, each creating the page first and then what it
  // holds, so the order of calls is the creation order.
  void CreateTabSheet1();
  void CreateTabSheet2();
  void CreateTabSheet3();
  void CreateTabSheet4();
  void CreateTabSheet6();
  void CreateTabSheet5();
  void CreateTabSheet7();
  void CreateTabSheet8();

  std::unique_ptr<TUserConfig> X;
};

}  // namespace formkeeper
