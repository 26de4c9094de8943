// SPDX-License-Identifier: MIT
// The main window's construction from the shared design, and its handlers.
#include "main_form.h"

#include <stdexcept>
#include <string>

#include "application.h"
#include "design_builder.h"
#include "main_form_fields.h"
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
  BindMainFormFields(*this, [this](auto*& field, const char* name) { Bind(field, name); });
  // The window's own geometry is not part of its state.
  form_.SetExcluded(this, true);
  form_.SetListMode(ListMode::kClassic);
  // Its 34 components are fixed: no second entries (a combo box's text).
  form_.SetSecondEntriesListed(false);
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
