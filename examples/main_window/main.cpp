// SPDX-License-Identifier: MIT
// A main window whose docks, toolbars, splitter and geometry are remembered
// from one run to the next: one call restores them before the window is
// first shown and saves them when it goes away, in the application's
// configuration folder. The state file says in words where each dock and
// toolbar is, so it can also be edited by hand.
//
// main_window --self-test runs offscreen: it rearranges a window (docks
// tabbed, floating, closed and resized; toolbars on another line and
// hidden; the splitter moved), closes it (which saves), opens a fresh one
// (which restores) and exits 0 only when everything came back.
#include <formkeeper/form_state.h>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

class MainWindow : public QMainWindow {
 public:
  MainWindow() {
    setObjectName("MainWindow");
    setWindowTitle("formkeeper main window");

    splitter = new QSplitter;
    splitter->setObjectName("editorSplitter");
    auto* pages = new QListWidget;
    pages->addItems({"Introduction", "Usage", "Reference"});
    splitter->addWidget(pages);
    splitter->addWidget(new QPlainTextEdit("Move the docks and toolbars, then quit."));
    setCentralWidget(splitter);

    files = AddDock("filesDock", "Files", Qt::LeftDockWidgetArea);
    outline = AddDock("outlineDock", "Outline", Qt::LeftDockWidgetArea);
    properties = AddDock("propertiesDock", "Properties", Qt::RightDockWidgetArea);
    console = AddDock("consoleDock", "Console", Qt::BottomDockWidgetArea);

    wordWrap = new QAction("Word wrap", this);
    wordWrap->setObjectName("actionWordWrap");
    wordWrap->setCheckable(true);
    lineNumbers = new QAction("Line numbers", this);
    lineNumbers->setObjectName("actionLineNumbers");
    lineNumbers->setCheckable(true);
    lineNumbers->setChecked(true);

    fileBar = AddToolBar("fileToolBar", "File", {"New", "Open", "Save"});
    editBar = AddToolBar("editToolBar", "Edit", {"Cut", "Copy", "Paste"});
    viewBar = AddToolBar("viewToolBar", "View", {});
    viewBar->addAction(wordWrap);
    viewBar->addAction(lineNumbers);

    QMenu* view = menuBar()->addMenu("&View");
    view->addAction(wordWrap);
    view->addAction(lineNumbers);
    view->addSeparator();
    for (QDockWidget* dock : {files, outline, properties, console})
      view->addAction(dock->toggleViewAction());
    statusBar()->showMessage("Ready");
    resize(900, 640);
  }

  QSplitter* splitter;
  QDockWidget* files;
  QDockWidget* outline;
  QDockWidget* properties;
  QDockWidget* console;
  QToolBar* fileBar;
  QToolBar* editBar;
  QToolBar* viewBar;
  QAction* wordWrap;
  QAction* lineNumbers;

 private:
  QDockWidget* AddDock(const char* name, const char* title, Qt::DockWidgetArea area) {
    auto* dock = new QDockWidget(title, this);
    dock->setObjectName(name);
    dock->setWidget(new QPlainTextEdit);
    addDockWidget(area, dock);
    return dock;
  }

  QToolBar* AddToolBar(const char* name, const char* title, const QStringList& actions) {
    QToolBar* bar = addToolBar(title);
    bar->setObjectName(name);
    for (const QString& action : actions) bar->addAction(action);
    return bar;
  }
};

void Settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// What the self-test compares: where each dock and toolbar is and how big.
struct Seen {
  Qt::DockWidgetArea files_area, outline_area, console_area;
  bool outline_tabbed_with_files, properties_floating, console_closed;
  QRect properties_rect;
  int files_width;
  Qt::ToolBarArea edit_area;
  bool edit_on_new_line, view_hidden;
  QList<int> splitter_sizes;
  QRect geometry;
  bool word_wrap, line_numbers;
};

Seen See(MainWindow& w) {
  return {w.dockWidgetArea(w.files),
          w.dockWidgetArea(w.outline),
          w.dockWidgetArea(w.console),
          w.tabifiedDockWidgets(w.files).contains(w.outline),
          w.properties->isFloating(),
          w.console->isHidden(),
          w.properties->geometry(),
          w.files->width(),
          w.toolBarArea(w.editBar),
          w.toolBarBreak(w.editBar),
          w.viewBar->isHidden(),
          w.splitter->sizes(),
          w.geometry(),
          w.wordWrap->isChecked(),
          w.lineNumbers->isChecked()};
}

// The user's session: docks tabbed, floating, closed and resized, toolbars
// moved and hidden, the splitter moved, actions toggled.
void Rearrange(MainWindow& w) {
  w.setGeometry(60, 40, 720, 600);
  Settle();
  w.tabifyDockWidget(w.files, w.outline);
  w.properties->setFloating(true);
  w.properties->setGeometry(500, 160, 280, 320);
  w.console->close();
  w.insertToolBarBreak(w.editBar);
  w.viewBar->hide();
  Settle();
  w.resizeDocks({w.files}, {240}, Qt::Horizontal);
  w.splitter->setSizes({150, 400});
  w.wordWrap->setChecked(true);
  w.lineNumbers->setChecked(false);
  Settle();
}

// Whether the state file holds an entry named name (any case).
bool HasEntry(const QString& file, const char* name) {
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) return false;
  const QByteArray prefix = QByteArray(name).toUpper() + '=';
  while (!in.atEnd()) {
    QByteArray line = in.readLine();
    if (line.startsWith("\xEF\xBB\xBF")) line = line.mid(3);
    if (line.startsWith(prefix)) return true;
  }
  return false;
}

int Check(const Seen& saved, const Seen& back, const QString& file) {
  int failures = 0;
  const auto expect = [&failures](bool ok, const char* what) {
    if (!ok) {
      std::fprintf(stderr, "self-test: %s did not come back\n", what);
      ++failures;
    }
  };
  expect(back.files_area == saved.files_area, "filesDock's area");
  expect(back.outline_area == saved.outline_area, "outlineDock's area");
  expect(back.outline_tabbed_with_files && saved.outline_tabbed_with_files,
         "outlineDock tabbed with filesDock");
  expect(back.properties_floating, "propertiesDock floating");
  expect(back.properties_rect == saved.properties_rect, "propertiesDock's floating rectangle");
  expect(back.console_closed, "consoleDock closed");
  expect(back.console_area == saved.console_area, "consoleDock's area");
  expect(back.files_width == saved.files_width, "filesDock's width");
  expect(back.edit_area == saved.edit_area && back.edit_on_new_line, "editToolBar's line");
  expect(back.view_hidden, "viewToolBar hidden");
  expect(back.geometry == saved.geometry, "the window's geometry");
  // The splitter is laid out again with the docks around it: a pixel may go.
  bool splitter_ok = back.splitter_sizes.size() == saved.splitter_sizes.size();
  for (qsizetype i = 0; splitter_ok && i < back.splitter_sizes.size(); ++i) {
    splitter_ok = std::abs(back.splitter_sizes[i] - saved.splitter_sizes[i]) <= 1;
  }
  expect(splitter_ok, "editorSplitter's sizes");
  // Checkable actions, toggled from the menu and the toolbar.
  expect(HasEntry(file, "actionWordWrap") && back.word_wrap == saved.word_wrap, "actionWordWrap");
  expect(HasEntry(file, "actionLineNumbers") && back.line_numbers == saved.line_numbers,
         "actionLineNumbers");
  return failures;
}

int SelfTest() {
  QTemporaryDir folder;
  if (!folder.isValid()) {
    std::fprintf(stderr, "self-test: no temporary folder\n");
    return 1;
  }
  const QString file = folder.filePath("MainWindow.txt");
  Seen saved;
  {
    MainWindow first;
    formkeeper::FormState::keep(&first, file);
    first.show();
    Settle();
    Rearrange(first);
    saved = See(first);
    first.close();  // saves
  }
  MainWindow window;
  const formkeeper::FormState* state = formkeeper::FormState::keep(&window, file);
  if (state == nullptr || !state->errorString().isEmpty()) {
    std::fprintf(stderr, "self-test: %s\n",
                 state != nullptr ? qPrintable(state->errorString()) : "no state");
    return 1;
  }
  // Restored before its first show, as applications do; the docks take
  // their places and sizes as it is shown.
  window.show();
  Settle();
  if (Check(saved, See(window), file) > 0) return 1;
  std::printf("self-test: %zu widgets kept, every dock and toolbar came back\n",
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
  QApplication::setApplicationName("main_window");
  if (self_test) return SelfTest();

  MainWindow window;
  formkeeper::FormState::keep(&window);  // restore now, save when the window goes away
  window.show();
  return QApplication::exec();
}
