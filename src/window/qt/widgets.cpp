// SPDX-License-Identifier: MIT
// The window's thin widgets and layout helpers.
#include "widgets.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

#include "application.h"

namespace formkeeper::window {
namespace {

// Gives every row of a list the same fixed height.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

  // The view asks this for each row it lays out, which is why rows added later get the height too.
  // The width still comes from the base class.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(height_);
    return size;
  }

 private:
  int height_;
};

// Keeps a child the size of its parent's client area.
class AlignClientFilter : public QObject {
 public:
  // The child owns the filter, so the filter cannot outlive the widget it refers to, and Qt drops
  // a destroyed filter from the parent. It watches the parent the child has at this moment.
  explicit AlignClientFilter(QWidget& child) : QObject(&child), child_(child) {
    child.parentWidget()->installEventFilter(this);
    // Aligns at once, since no resize of the parent need follow.
    Align();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == child_.parentWidget() && event->type() == QEvent::Resize) Align();
    // Returning false lets the parent still handle its own resize.
    return false;
  }

 private:
  // contentsRect leaves out a frame, so a child of a Panel does not cover its raised edge.
  void Align() { child_.setGeometry(child_.parentWidget()->contentsRect()); }

  QWidget& child_;
};

}  // namespace

// --- Panel -------------------------------------------------------------------

Panel::Panel(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption) {
  // QFrame::Panel is qualified because plain Panel names this class here.
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void Panel::SetColor(const QColor& color) {
  QPalette colored = palette();
  colored.setColor(QPalette::Window, color);
  setPalette(colored);
  // A child widget does not fill its background by default, so the palette change alone would not
  // show.
  setAutoFillBackground(true);
}

void Panel::paintEvent(QPaintEvent* event) {
  // The frame goes first and the caption over it; the children paint after their parent and so
  // cover the caption.
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

// --- UpDown ------------------------------------------------------------------

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  for (QToolButton* button : {up_, down_}) {
    // Holding an arrow down emits clicked repeatedly, and each one is a full Step.
    button->setAutoRepeat(true);
    // A click on an arrow leaves the keyboard focus where it is, for instance in the edit box.
    button->setFocusPolicy(Qt::NoFocus);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Application::Dispatch([this] { Step(1); }); });
  connect(down_, &QToolButton::clicked, this,
          [this] { Application::Dispatch([this] { Step(-1); }); });
}

void UpDown::SetAssociate(QLineEdit* edit) {
  // A QPointer, which turns null if the edit box is destroyed, so the null checks in SetPosition
  // and Step also cover that case.
  associate_ = edit;
  SetPosition(position_);
}

void UpDown::SetRange(int min, int max) {
  min_ = min;
  // std::clamp needs min no greater than max. SetRange(5, 2) gives the range 5 to 5.
  max_ = std::max(min, max);
  SetPosition(position_);
}

void UpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  if (associate_ != nullptr) associate_->setText(QString::number(position_));
}

// Text typed into the edit box wins over the stored position. With position 3 and range 0 to 100,
// a step up gives 42 from "41", 4 from "abc" and 100 from "250".
void UpDown::Step(int delta) {
  int value = position_;
  if (associate_ != nullptr) {
    bool ok = false;
    const int shown = associate_->text().trimmed().toInt(&ok);
    // Empty text, text that is no number and a number too large for int all leave ok false, so the
    // stored position is stepped.
    if (ok) value = shown;
  }
  // Widened so a step past INT_MAX cannot overflow before the clamp.
  SetPosition(
      static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + delta, min_, max_)));
}

QAbstractButton* UpDown::UpButton() const { return up_; }
QAbstractButton* UpDown::DownButton() const { return down_; }

void UpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
  down_->setGeometry(0, half, width(), height() - half);
}

// --- ColumnLayout ------------------------------------------------------------

ColumnLayout::ColumnLayout(QWidget* parent, int indent) : QLayout(parent), indent_(indent) {
  setContentsMargins(0, 0, 0, 0);
  // The box has its designed size; the layout only places the rows in it.
  setSizeConstraint(QLayout::SetNoConstraint);
}

// The layout owns its items, not the widgets in them, which belong to their parent widget.
ColumnLayout::~ColumnLayout() { qDeleteAll(items_); }

void ColumnLayout::addItem(QLayoutItem* item) { items_.append(item); }

// QList::value yields nullptr outside the list, which is how QLayout's callers recognise the end.
QLayoutItem* ColumnLayout::itemAt(int index) const { return items_.value(index); }

QLayoutItem* ColumnLayout::takeAt(int index) {
  // The caller takes over the item. The bounds are checked because QList::takeAt requires a valid
  // index.
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// The widest row plus the indent, by the sum of the heights: hints of 40x20 and 60x20 with an
// indent of 8 give 68x40.
QSize ColumnLayout::sizeHint() const {
  QSize size(0, 0);
  for (const QLayoutItem* item : items_) {
    const QSize hint = item->sizeHint();
    size = QSize(std::max(size.width(), hint.width() + indent_), size.height() + hint.height());
  }
  return size;
}

void ColumnLayout::setGeometry(const QRect& rect) {
  // Must come first: it stores the rectangle that contentsRect reads below.
  QLayout::setGeometry(rect);
  // Without rows the division below would be by zero.
  if (items_.isEmpty()) return;
  const QRect area = contentsRect();
  const int rows = static_cast<int>(items_.size());
  // Three rows in a height of 104 are 34 each; of the 2 pixels left over, 1 goes above the first
  // row. The minimum of 1 keeps rows from vanishing in a very low box.
  const int row_height = std::max(area.height() / rows, 1);
  const int top = area.top() + (area.height() - row_height * rows) / 2;
  const int left = area.left() + indent_;
  const int width = std::max(area.right() - left, 1);
  for (int i = 0; i < rows; ++i) {
    const QRect row(left, top + i * row_height, width, row_height);
    // A widget takes the whole row (a radio button draws its circle centred
    // in it); through its layout item it would keep its own height.
    if (QWidget* widget = items_[i]->widget()) {
      widget->setGeometry(row);
    } else {
      items_[i]->setGeometry(row);
    }
  }
}

// --- Helpers -----------------------------------------------------------------

void AlignClient(QWidget& child) { new AlignClientFilter(child); }

void SetRowHeight(QListWidget& list, int height) {
  QAbstractItemDelegate* old = list.itemDelegate();
  list.setItemDelegate(new FixedHeightDelegate(height, &list));
  // setItemDelegate does not delete the delegate it replaces. The old one goes only if the list
  // owns it, and only after the new one is in place.
  if (old != nullptr && old->parent() == &list) delete old;
}

}  // namespace formkeeper::window
