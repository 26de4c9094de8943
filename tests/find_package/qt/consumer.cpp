// SPDX-License-Identifier: MIT
// A Qt program outside the formkeeper tree that keeps a small window with
// the installed binding: formkeeper::FormState saves a window holding a line
// edit and a check box into a state file in the folder given as its
// argument, then restores a fresh window from that file, and the program
// checks that the text and the check came back. Exit code 0 when they did.
// Any Qt platform will do (QT_QPA_PLATFORM=offscreen without a display).
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QWidget>
#include <cstdio>

#include <formkeeper/form_state.h>

namespace {

struct Window {
  Window() {
    widget.setObjectName("Window");
    edit = new QLineEdit(&widget);
    edit->setObjectName("Edit");
    check = new QCheckBox(&widget);
    check->setObjectName("Check");
  }
  QWidget widget;
  QLineEdit* edit;
  QCheckBox* check;
};

int fail(const char* what, const QString& why) {
  std::fprintf(stderr, "qt_consumer: %s: %s\n", what, qPrintable(why));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: qt_consumer FOLDER\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]) + "/window.txt";

  Window saved;
  saved.edit->setText("Hello, world");
  saved.check->setChecked(true);
  formkeeper::FormState saver(&saved.widget, path);
  if (!saver.save()) return fail("save", saver.errorString());

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail("open", file.errorString());
  const QByteArray bytes = file.readAll();
  if (!bytes.contains("EDIT=\"Hello, world\"\r\n") || !bytes.contains("CHECK=1\r\n")) {
    return fail("unexpected state file", QString::fromUtf8(bytes));
  }

  Window restored;
  formkeeper::FormState loader(&restored.widget, path);
  if (!loader.restore()) return fail("restore", loader.errorString());
  if (restored.edit->text() != "Hello, world" || !restored.check->isChecked()) {
    return fail("restore", "the text or the check did not come back");
  }
  std::printf("qt_consumer: the window came back through the installed formkeeper::qt\n");
  return 0;
}
