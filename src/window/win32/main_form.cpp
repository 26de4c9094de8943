// SPDX-License-Identifier: MIT
// The main window's construction from the shared design, and its handlers.
#include "main_form.h"

#include <stdexcept>
#include <string>

#include "application.h"
#include "design_builder.h"
#include "main_form_fields.h"
#include "main_window_design.h"
#include "window_texts.h"

namespace formkeeper::window {

TfrmMain::TfrmMain() {
  BuildWindow(*this, MainWindowDesign(),
              {{"FormCreate", [this] { FormCreate(); }},
               {"FormClose", [this] { FormClose(); }},
               {"Button1Click", [this] { Button1Click(); }},
               {"Button2Click", [this] { Button2Click(); }},
               {"CheckBox2Click", [this] { CheckBox2Click(); }}});
  BindMainFormFields(*this, [this](auto*& field, const char* name) { Bind(field, name); });
  DoCreate();
}

TfrmMain::~TfrmMain() = default;

template <class T>
void TfrmMain::Bind(T*& field, const char* name) {
  field = dynamic_cast<T*>(FindControl(name));
  if (field == nullptr) {
    throw std::logic_error(std::string("The window's design has no fitting ") + name);
  }
}

void TfrmMain::FormCreate() {
  // Stored before the load, so a failed load still leaves the window a
  // keeper for the reload and the close.
  X = std::make_unique<TUserConfig>(*this);
  X->LoadFromFile2(kStateFileName);
}

void TfrmMain::Button1Click() {
  X.reset();
  X = std::make_unique<TUserConfig>(*this);
  X->LoadFromFile2(kStateFileName);
}

void TfrmMain::Button2Click() { win32::ShowMessage(Edit6->Text()); }

void TfrmMain::CheckBox2Click() { Panel2->SetVisible(CheckBox2->Checked()); }

void TfrmMain::FormClose() {
  // Once closed there is no keeper; a further close has nothing to save.
  if (!X) return;
  X->SaveToFile2(kStateFileName);
  X.reset();
}

}  // namespace formkeeper::window
