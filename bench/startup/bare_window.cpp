// SPDX-License-Identifier: MIT
// Builds the baseline window of the start-up benchmark with plain Qt widgets.
#include "bare_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Builds a fixed widget tree by hand, with coordinates and texts written in place. Each widget
// joins the tree through a parent passed to its constructor, a tab page being added or a layout,
// so the window at the root ends up owning them all. Pages are filled as they are created, and the
// visible tabs are chosen last, once the pages they index exist.
template <typename W>
W* Place(W* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
  return w;
}

// The page starts without a parent; addTab takes ownership of it and gives it the next index, so
// call order decides the tab numbers used by setCurrentIndex.
QWidget* Page(QTabWidget* tabs, const QString& caption) {
  auto* page = new QWidget;
  tabs->addTab(page, caption);
  return page;
}

// The layout makes the tabs follow the parent's size, so they need no geometry. The parent must
// not have a layout yet.
QTabWidget* FillingTabs(QWidget* parent) {
  auto* tabs = new QTabWidget(parent);
  auto* layout = new QVBoxLayout(parent);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tabs);
  return tabs;
}

}  // namespace

// Needs a live QApplication. The caller owns the window, and destroying it deletes the whole tree.
std::unique_ptr<QWidget> MakeBareWindow() {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle("frmMain");
  window->resize(444, 325);
  QFont font("DejaVu Sans");
  font.setPointSize(8);
  window->setFont(font);

  auto* pageControlA = Place(new QTabWidget(window.get()), 24, 24, 393, 209);
  QWidget* sheet1 = Page(pageControlA, "TabSheet1");
  Place(new QLineEdit("Edit1", sheet1), 32, 24, 121, 21);
  auto* radios = Place(new QGroupBox("RadioGroup1", sheet1), 200, 32, 145, 121);
  auto* radioLayout = new QVBoxLayout(radios);
  for (const char* caption : {"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG"}) {
    // Created without a parent; the layout, already installed on the group box, reparents each
    // button to it.
    radioLayout->addWidget(new QRadioButton(caption));
  }
  QWidget* sheet2 = Page(pageControlA, "TabSheet2");
  auto* panel1 = Place(new QFrame(sheet2), 40, 3, 217, 166);
  panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  // Without this the frame would not paint the palette's background colour.
  panel1->setAutoFillBackground(true);
  panel1->setPalette(QPalette(QColor(255, 255, 128)));
  Place(new QCheckBox("CheckBox1", panel1), 16, 16, 97, 17);
  auto* list1 = Place(new QListWidget(panel1), 16, 64, 97, 89);
  list1->addItems({"1", "2", "3", "4", "5", "6"});
  auto* combo1 = Place(new QComboBox(panel1), 16, 40, 97, 21);
  combo1->setEditable(true);
  combo1->addItems({"A", "B", "C", "D", "E", "F"});
  // Adding items to an empty combo box selects the first one, so the selection is cleared before
  // the edit text is set; changing the index afterwards would overwrite that text.
  combo1->setCurrentIndex(-1);
  combo1->setEditText("ComboBox1");
  QWidget* sheet3 = Page(pageControlA, "TabSheet3");
  QTabWidget* pageControl1 = FillingTabs(sheet3);
  QWidget* sheet4 = Page(pageControl1, "TabSheet4");
  auto* pageControl2 = Place(new QTabWidget(sheet4), 0, 0, 377, 153);
  // Same rectangle as pageControl2 but created later, so it is stacked on top.
  auto* pageControl3 = Place(new QTabWidget(sheet4), 0, 0, 377, 153);
  (void)pageControl2;
  QWidget* sheet6 = Page(pageControl3, "TabSheet6");
  Place(new QLineEdit("Edit4", sheet6), 24, 16, 121, 21);
  QWidget* sheet5 = Page(pageControl1, "TabSheet5");
  // Created before its siblings on this page, so they are drawn over it.
  Place(new QTabWidget(sheet5), 0, 0, 377, 153);
  auto* combo2 = Place(new QComboBox(sheet5), 16, 114, 145, 21);
  combo2->setEditable(true);
  combo2->addItems({"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH"});
  combo2->setCurrentIndex(-1);
  combo2->setEditText("ComboBox2");
  auto* list2 = Place(new QListWidget(sheet5), 8, 8, 129, 73);
  list2->addItems({"A1", "B1", "C1", "D1", "E1", "F1", "G1"});
  Place(new QLineEdit("Edit2", sheet5), 16, 87, 121, 21);
  auto* pageControl5 = Place(new QTabWidget(sheet5), 184, 10, 180, 130);
  QWidget* sheet7 = Page(pageControl5, "TabSheet7");
  Place(new QLabel("Label1", sheet7), 16, 8, 32, 13);
  Place(new QLineEdit("Edit3", sheet7), 16, 27, 121, 21);
  QWidget* sheet8 = Page(pageControl5, "TabSheet8");
  Place(new QLineEdit("Edit5", sheet8), 3, 3, 121, 21);
  auto* panel2 = Place(new QFrame(sheet8), 19, 48, 150, 51);
  panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Place(new QLabel(QString::fromUtf8("數量"), panel2), 8, 5, 24, 13);
  auto* spin = Place(new QSpinBox(panel2), 8, 20, 41, 28);
  // The spin box starts at 0, so this range lifts its value to 2.
  spin->setRange(2, 10);
  // An explicit hide persists when the window is shown, so the panel and its children stay out of
  // the first paint.
  panel2->hide();
  Place(new QCheckBox(QString::fromUtf8("(選購)CheckBox2"), sheet8), 20, 30, 133, 17);
  Place(new QPushButton(QString::fromUtf8("重新載入WXYZ.TXT儲存值"), window.get()), 48, 263, 185,
        25);
  Place(new QPushButton(QString::fromUtf8("顯示 edit6 值(數量)"), window.get()), 265, 263, 127, 25);
  // Indexes count from 0: TabSheet3 here, then TabSheet5 inside it, then TabSheet8 inside that, so
  // the nested pages are the ones first shown.
  pageControlA->setCurrentIndex(2);
  pageControl1->setCurrentIndex(1);
  pageControl5->setCurrentIndex(1);
  return window;
}
