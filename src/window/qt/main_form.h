// SPDX-License-Identifier: MIT
// The main window frmMain on Linux: the shared design built from plain Qt
// widgets, kept by the keeper through the Qt binding, and its handlers. Its
// keeper restores the controls from the state file "WXYZ.TXT" when the
// window is created and writes them back when it closes; Button1 reloads
// the file, Button2 shows Edit6's number, CheckBox2 shows or hides the panel
// that holds Edit6 and its spinner.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <memory>

#include "form_window.h"
#include "formkeeper/user_config.h"
#include "formkeeper/widget_form.h"
#include "page_control.h"
#include "widgets.h"

namespace formkeeper::window {

class TfrmMain : public FormWindow {
  Q_OBJECT

 public:
  // Builds the 34 components in their creation order, then runs FormCreate
  // through the dispatch point: a state file that cannot be read shows the
  // error box and the window keeps its design values (and its keeper). The
  // window is not shown yet. Throws what the builder throws.
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The window as the keeper sees it: its named widgets in creation order
  // (the window itself is not kept: the state file holds no geometry), the
  // list controls in the classic list mode.
  WidgetForm& Form() { return form_; }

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

  // The components, in creation order. A tab sheet is the plain page widget
  // of its page control.
  PageControl* PageControlA = nullptr;
  QWidget* TabSheet1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QGroupBox* RadioGroup1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  Panel* Panel1 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QWidget* TabSheet3 = nullptr;
  PageControl* PageControl1 = nullptr;
  QWidget* TabSheet4 = nullptr;
  PageControl* PageControl2 = nullptr;
  PageControl* PageControl3 = nullptr;
  QWidget* TabSheet6 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QWidget* TabSheet5 = nullptr;
  PageControl* PageControl4 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QListWidget* ListBox2 = nullptr;
  QLineEdit* Edit2 = nullptr;
  PageControl* PageControl5 = nullptr;
  QWidget* TabSheet7 = nullptr;
  QLabel* Label1 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QWidget* TabSheet8 = nullptr;
  QLineEdit* Edit5 = nullptr;
  Panel* Panel2 = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit6 = nullptr;
  UpDown* UpDown1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;

 private:
  // Points field at the component named name, which must be of its class.
  template <class T>
  void Bind(T*& field, const char* name);

  // Declared before X: the keeper refers to it.
  WidgetForm form_;
  std::unique_ptr<TUserConfig> X;
};

}  // namespace formkeeper::window
