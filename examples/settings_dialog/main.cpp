// SPDX-License-Identifier: MIT
// A settings dialog made in Designer whose controls are remembered from one
// run to the next: one call after setupUi restores them and saves them when
// the dialog goes away, in the application's configuration folder.
//
// settings_dialog --self-test runs offscreen: it fills a dialog, closes it
// (which saves), opens a fresh one (which restores) and exits 0 only when
// every value came back, and the file read without a dialog (StoredForm)
// gives the same values.
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <cstdio>
#include <formkeeper/form_state.h>
#include <formkeeper/stored_form.h>
#include <string_view>

#include "ui_settings_dialog.h"

namespace {

// Values of every kind of control, set by the first dialog and expected in
// the second.
void Fill(Ui::SettingsDialog& ui) {
  ui.nameEdit->setText("Ada Lovelace");
  ui.languageCombo->setCurrentIndex(2);
  ui.darkRadio->setChecked(true);
  ui.checkUpdatesCheck->setChecked(false);
  ui.betaRadio->setChecked(true);
  ui.tabs->setCurrentIndex(1);
  ui.proxyGroup->setChecked(true);
  ui.proxyPortSpin->setValue(3128);
  ui.bandwidthSpin->setValue(99.875);
  ui.retriesSlider->setValue(7);
  ui.notesEdit->setPlainText("Two lines;\n\"quoted\", with commas \\ and blanks  ");
  ui.startDateEdit->setDate(QDate(2025, 3, 14));
  ui.backupTimeEdit->setTime(QTime(23, 59, 58));
  ui.recentList->setCurrentRow(1);
  ui.modeStack->setCurrentIndex(1);
}

int Check(const Ui::SettingsDialog& ui) {
  int failures = 0;
  const auto expect = [&failures](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "self-test: %s did not come back\n", what);
      ++failures;
    }
  };
  expect(ui.nameEdit->text() == "Ada Lovelace", "nameEdit");
  expect(ui.languageCombo->currentIndex() == 2, "languageCombo");
  expect(ui.darkRadio->isChecked(), "themeGroup");
  expect(!ui.checkUpdatesCheck->isChecked(), "checkUpdatesCheck");
  expect(ui.betaRadio->isChecked(), "channelGroup");
  expect(ui.tabs->currentIndex() == 1, "tabs");
  expect(ui.proxyGroup->isChecked(), "proxyGroup");
  expect(ui.proxyPortSpin->value() == 3128, "proxyPortSpin");
  expect(ui.bandwidthSpin->value() == 99.875, "bandwidthSpin");
  expect(ui.retriesSlider->value() == 7, "retriesSlider");
  expect(ui.notesEdit->toPlainText() == "Two lines;\n\"quoted\", with commas \\ and blanks  ",
         "notesEdit");
  expect(ui.startDateEdit->date() == QDate(2025, 3, 14), "startDateEdit");
  expect(ui.backupTimeEdit->time() == QTime(23, 59, 58), "backupTimeEdit");
  expect(ui.recentList->currentRow() == 1, "recentList");
  expect(ui.modeStack->currentIndex() == 1, "modeStack");
  return failures;
}

// The file read without the dialog: the values the restored dialog shows.
int CheckStored(const QString& file, const Ui::SettingsDialog& ui) {
  const formkeeper::StoredForm stored(file);
  int failures = 0;
  const auto expect = [&failures](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "self-test: StoredForm read %s otherwise\n", what);
      ++failures;
    }
  };
  expect(stored.errorString().isEmpty(), "the file");
  expect(stored.text("nameEdit") == ui.nameEdit->text(), "nameEdit");
  expect(stored.text("languageCombo") == ui.languageCombo->currentText(), "languageCombo");
  expect(stored.index("themeGroup") == 1, "themeGroup");
  expect(stored.checked("proxyGroup") == ui.proxyGroup->isChecked(), "proxyGroup");
  expect(stored.number("proxyPortSpin") == ui.proxyPortSpin->value(), "proxyPortSpin");
  expect(stored.number("bandwidthSpin") == ui.bandwidthSpin->value(), "bandwidthSpin");
  expect(stored.plainText("notesEdit") == ui.notesEdit->toPlainText(), "notesEdit");
  expect(stored.date("startDateEdit") == ui.startDateEdit->date(), "startDateEdit");
  expect(stored.time("backupTimeEdit") == ui.backupTimeEdit->time(), "backupTimeEdit");
  expect(stored.index("tabs") == ui.tabs->currentIndex(), "tabs");
  return failures;
}

int SelfTest() {
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "self-test: no temporary folder\n");
    return 1;
  }
  const QString file = folder.filePath("settings.txt");
  {
    QDialog dialog;
    Ui::SettingsDialog ui;
    ui.setupUi(&dialog);
    formkeeper::FormState::keep(&dialog, file);
    dialog.show();
    Fill(ui);
    dialog.accept();  // hides the dialog, which saves
  }
  QDialog dialog;
  Ui::SettingsDialog ui;
  ui.setupUi(&dialog);
  const formkeeper::FormState* state = formkeeper::FormState::keep(&dialog, file);
  if (state == nullptr || !state->errorString().isEmpty()) {
    std::fprintf(stderr, "self-test: %s\n",
                 state != nullptr ? qPrintable(state->errorString()) : "no state");
    return 1;
  }
  const int failures = Check(ui) + CheckStored(file, ui);
  if (failures > 0) return 1;
  std::printf("self-test: %zu controls kept, every value came back\n",
              state->report().controls.size());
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
  QApplication::setApplicationName("settings_dialog");
  if (self_test) return SelfTest();

  QDialog dialog;
  Ui::SettingsDialog ui;
  ui.setupUi(&dialog);
  formkeeper::FormState::keep(&dialog);  // restore now, save when the dialog goes away
  dialog.exec();
  return 0;
}
