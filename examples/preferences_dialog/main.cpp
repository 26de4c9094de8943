// SPDX-License-Identifier: MIT
// A preferences dialog made in Designer, with the standard buttons: Ok
// saves and closes, Apply saves, Cancel (Esc, the title bar's close button)
// discards the changes, Reset undoes them, Restore Defaults puts back the
// values of the Designer form; Apply and Reset are enabled only while
// something changed, Restore Defaults only while something differs from
// the defaults. Two calls after setupUi do all of it (Show, below).
//
// preferences_dialog --self-test runs offscreen: it presses each button in
// turn and exits 0 only when the dialog and the file say what they should.
#include <formkeeper/form_state.h>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <string_view>

#include "ui_preferences_dialog.h"

namespace {

// The preferences dialog, kept: restored now, saved by Ok and Apply.
class PreferencesDialog : public QDialog {
 public:
  explicit PreferencesDialog(const QString& file = QString()) {
    ui.setupUi(this);
    state = formkeeper::FormState::keep(this, file);
    if (state != nullptr) state->setButtons(ui.buttonBox);
  }
  Ui::PreferencesDialog ui;
  formkeeper::FormState* state = nullptr;
};

int SelfTest() {
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "self-test: no temporary folder\n");
    return 1;
  }
  const QString file = folder.filePath("preferences.txt");
  int failures = 0;
  const auto expect = [&failures](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "self-test: %s\n", what);
      ++failures;
    }
  };
  const auto button = [](PreferencesDialog& dialog, QDialogButtonBox::StandardButton which) {
    return dialog.ui.buttonBox->button(which);
  };
  {
    PreferencesDialog dialog(file);
    if (dialog.state == nullptr) return 1;
    dialog.show();
    expect(!button(dialog, QDialogButtonBox::Apply)->isEnabled(), "Apply enabled unchanged");
    expect(!button(dialog, QDialogButtonBox::RestoreDefaults)->isEnabled(),
           "Restore Defaults enabled on the defaults");
    dialog.ui.proxyHostEdit->setText("proxy.local");
    dialog.ui.useProxyCheck->setChecked(true);
    expect(dialog.state->isModified(), "an edit does not make the dialog modified");
    expect(button(dialog, QDialogButtonBox::Apply)->isEnabled(), "Apply disabled after an edit");
    button(dialog, QDialogButtonBox::Apply)->click();
    expect(!dialog.state->isModified() && dialog.isVisible(), "Apply did not save and stay");
    dialog.ui.proxyPortSpin->setValue(3128);
    button(dialog, QDialogButtonBox::Reset)->click();
    expect(dialog.ui.proxyPortSpin->value() == 8080, "Reset did not undo the edit");
    dialog.ui.themeCombo->setCurrentIndex(2);
    button(dialog, QDialogButtonBox::Cancel)->click();
    expect(!dialog.isVisible() && dialog.ui.themeCombo->currentIndex() == 0,
           "Cancel did not discard the edit");
  }
  {
    PreferencesDialog dialog(file);
    dialog.show();
    expect(dialog.ui.proxyHostEdit->text() == "proxy.local" && dialog.ui.useProxyCheck->isChecked(),
           "the applied values did not come back");
    expect(dialog.ui.themeCombo->currentIndex() == 0, "the cancelled value was saved");
    button(dialog, QDialogButtonBox::RestoreDefaults)->click();
    expect(dialog.state->isDefault() && dialog.ui.proxyHostEdit->text() == "proxy.example.org",
           "Restore Defaults did not put the defaults back");
    button(dialog, QDialogButtonBox::Ok)->click();
    expect(!dialog.isVisible() && dialog.result() == QDialog::Accepted, "Ok did not accept");
  }
  PreferencesDialog dialog(file);
  expect(!dialog.ui.useProxyCheck->isChecked() && dialog.state->isDefault(),
         "the defaults saved by Ok did not come back");
  if (failures > 0) return 1;
  std::printf("self-test: Ok, Apply, Cancel, Reset and Restore Defaults did what they say\n");
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool self_test = argc > 1 && std::string_view(argv[1]) == "--self-test";
  if (self_test && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  QApplication::setOrganizationName("formkeeper-examples");
  QApplication::setApplicationName("preferences_dialog");
  if (self_test) return SelfTest();

  PreferencesDialog dialog;
  dialog.exec();
  return 0;
}
