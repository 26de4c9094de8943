// The main window's construction from the shared design, and its handlers.
#include "main_form.h"

#include <stdexcept>
#include <string>

#include "application.h"
#include "design_builder.h"
#include "main_window_design.h"
#include "window_kinds.h"
#include "window_texts.h"

namespace formkeeper::window {

TfrmMain::TfrmMain(QWidget* parent) : FormWindow(parent), form_(this) {
  BuildWindow(*this, MainWindowDesign(),
              {{"FormCreate", [this] { FormCreate(); }},
               {"FormClose", [this] { FormClose(); }},
               {"Button1Click", [this] { Button1Click(); }},
               {"Button2Click", [this] { Button2Click(); }},
               {"CheckBox2Click", [this] { CheckBox2Click(); }}});
  Bind(PageControlA, "PageControlA");
  Bind(TabSheet1, "TabSheet1");
  Bind(Edit1, "Edit1");
  Bind(RadioGroup1, "RadioGroup1");
  Bind(TabSheet2, "TabSheet2");
  Bind(Panel1, "Panel1");
  Bind(CheckBox1, "CheckBox1");
  Bind(ListBox1, "ListBox1");
  Bind(ComboBox1, "ComboBox1");
  Bind(TabSheet3, "TabSheet3");
  Bind(PageControl1, "PageControl1");
  Bind(TabSheet4, "TabSheet4");
  Bind(PageControl2, "PageControl2");
  Bind(PageControl3, "PageControl3");
  Bind(TabSheet6, "TabSheet6");
  Bind(Edit4, "Edit4");
  Bind(TabSheet5, "TabSheet5");
  Bind(PageControl4, "PageControl4");
  Bind(ComboBox2, "ComboBox2");
  Bind(ListBox2, "ListBox2");
  Bind(Edit2, "Edit2");
  Bind(PageControl5, "PageControl5");
  Bind(TabSheet7, "TabSheet7");
  Bind(Label1, "Label1");
  Bind(Edit3, "Edit3");
  Bind(TabSheet8, "TabSheet8");
  Bind(Edit5, "Edit5");
  Bind(Panel2, "Panel2");
  Bind(Label2, "Label2");
  Bind(Edit6, "Edit6");
  Bind(UpDown1, "UpDown1");
  Bind(CheckBox2, "CheckBox2");
  Bind(Button1, "Button1");
  Bind(Button2, "Button2");
  // The window's own geometry is not part of its state.
  form_.SetExcluded(this, true);
  form_.SetListMode(ListMode::kClassic);
  DoCreate();
}

TfrmMain::~TfrmMain() = default;

template <class T>
void TfrmMain::Bind(T*& field, const char* name) {
  field = findChild<T*>(QString::fromLatin1(name));
  if (field == nullptr) {
    throw std::logic_error(std::string("The window's design has no fitting ") + name);
  }
}

void TfrmMain::FormCreate() {
  // Stored before the load, so a failed load still leaves the window a
  // keeper for the reload and the close.
  X = std::make_unique<TUserConfig>(form_, WindowKinds());
  X->LoadFromFile2(kStateFileName);
}

void TfrmMain::Button1Click() {
  X.reset();
  X = std::make_unique<TUserConfig>(form_, WindowKinds());
  X->LoadFromFile2(kStateFileName);
}

void TfrmMain::Button2Click() { ShowMessage(Edit6->text()); }

void TfrmMain::CheckBox2Click() { Panel2->setVisible(CheckBox2->isChecked()); }

void TfrmMain::FormClose() {
  // Once closed there is no keeper; a further close (Qt may send one when
  // the application quits) has nothing to save.
  if (!X) return;
  X->SaveToFile2(kStateFileName);
  X.reset();
}

}  // namespace formkeeper::window
