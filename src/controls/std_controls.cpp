// The standard controls: Qt widgets with the selection and click semantics
// the keeper relies on.
#include "std_controls.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QPainter>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <utility>

#include "application.h"
#include "design_metrics.h"
#include "form.h"

namespace formkeeper {
namespace {

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

QStringList ToQStringList(const std::vector<std::string>& items) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(items.size()));
  for (const std::string& item : items) list.append(ToQString(item));
  return list;
}

// Gives every row of a list the same fixed height.
class FixedHeightDelegate : public QStyledItemDelegate {
 public:
  FixedHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}

  // The base class still measures the width from the row's text; only the height is replaced.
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
  // The filter is a QObject child of the widget it aligns, so it is deleted with that widget and
  // nobody else has to keep a pointer to it. The first Align() is needed because no resize event
  // may follow.
  explicit AlignClientFilter(QWidget& child) : QObject(&child), child_(child) {
    child.parentWidget()->installEventFilter(this);
    Align();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == child_.parentWidget() && event->type() == QEvent::Resize) Align();
    // Returning false lets the parent handle its own resize event as usual; the filter only
    // listens.
    return false;
  }

 private:
  void Align() { child_.setGeometry(child_.parentWidget()->contentsRect()); }

  QWidget& child_;
};

}  // namespace

// --- TEdit -----------------------------------------------------------------

TEdit::TEdit(TForm& owner, QWidget* parent, const QString& name) : QLineEdit(parent) {
  // Qt's default limit (32767 characters) would silently cut a restored text.
  setMaxLength(std::numeric_limits<int>::max());
  // The control is passed twice: as the QObject whose name and destruction the form tracks, and as
  // the Component it hands out. If the name is refused, the exception leaves the constructor and
  // the Qt base class, already built, takes itself out of its parent. The other controls register
  // the same way.
  owner.InsertComponent(*this, *this, name);
}

std::string TEdit::Name() const { return ComponentName(*this); }
std::string TEdit::Text() const { return text().toStdString(); }
void TEdit::SetText(const std::string& text) { setText(ToQString(text)); }

// --- TListBox --------------------------------------------------------------

TListBox::TListBox(TForm& owner, QWidget* parent, const QString& name) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  owner.InsertComponent(*this, *this, name);
}

std::string TListBox::Name() const { return ComponentName(*this); }

std::vector<std::string> TListBox::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(count()));
  for (int row = 0; row < count(); ++row) items.push_back(item(row)->text().toStdString());
  return items;
}

void TListBox::SetItems(const std::vector<std::string>& items) {
  clear();
  addItems(ToQStringList(items));
  clearSelection();
}

int TListBox::ItemIndex() const {
  // Single selection leaves at most one selected row, so the front entry is the whole answer.
  const QModelIndexList rows = selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void TListBox::SetItemIndex(int index) {
  if (index == ItemIndex()) return;
  if (index >= 0 && index < count()) {
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
  } else {
    // This leaves the current row where it was, which is why ItemIndex() reads the selection model
    // and not currentRow().
    clearSelection();
  }
}

void TListBox::SetItemHeight(int height) {
  item_height_ = height;
  QAbstractItemDelegate* old = itemDelegate();
  setItemDelegate(new FixedHeightDelegate(height, this));
  // A view does not own the delegate it is given, so without this each call would leave another
  // one behind until the list is destroyed. The old delegate goes only after the new one is in
  // place, and only if this list is its parent.
  if (old != nullptr && old->parent() == this) delete old;
}

// --- TComboBox -------------------------------------------------------------

TComboBox::TComboBox(TForm& owner, QWidget* parent, const QString& name) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  owner.InsertComponent(*this, *this, name);
}

std::string TComboBox::Name() const { return ComponentName(*this); }

std::vector<std::string> TComboBox::Items() const {
  std::vector<std::string> items;
  items.reserve(static_cast<size_t>(count()));
  for (int i = 0; i < count(); ++i) items.push_back(itemText(i).toStdString());
  return items;
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
  // Qt clears the edit part with the items and selects the first new item;
  // the edit text is not part of the items, so it is put back.
  const QString text = currentText();
  clear();
  addItems(ToQStringList(items));
  // The order matters, because dropping the selection also empties the edit part. With "abc" typed
  // and new items x and y, addItems() shows x, this call clears it, and the last line brings "abc"
  // back.
  setCurrentIndex(-1);
  setEditText(text);
}

int TComboBox::ItemIndex() const { return currentIndex(); }

void TComboBox::SetItemIndex(int index) {
  if (index == ItemIndex()) return;
  setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

// --- TCheckBox -------------------------------------------------------------

TCheckBox::TCheckBox(TForm& owner, QWidget* parent, const QString& name, const QString& caption)
    : QCheckBox(caption, parent) {
  owner.InsertComponent(*this, *this, name);
  // Both kinds of click arrive here: Qt emits clicked for the user, and SetChecked emits it by
  // hand, since setChecked() alone emits only toggled.
  connect(this, &QAbstractButton::clicked, this, &TCheckBox::Clicked);
}

std::string TCheckBox::Name() const { return ComponentName(*this); }
bool TCheckBox::Checked() const { return isChecked(); }

void TCheckBox::SetChecked(bool checked) {
  if (checked == isChecked()) return;
  // The state changes before the click is raised, so OnClick already sees the new value in
  // Checked().
  setChecked(checked);
  // The click from code: OnClick runs inside the caller's handler, so its
  // exception belongs to that caller, not to a dispatch of its own.
  struct FromCode {
    explicit FromCode(bool& flag) : flag_(flag) { flag_ = true; }
    // Resetting in the destructor clears the flag even when a slot connected to clicked throws, so
    // a later click by the user still goes through the dispatch point.
    ~FromCode() { flag_ = false; }
    bool& flag_;
  };
  click_error_ = nullptr;
  {
    FromCode from_code(changing_from_code_);
    emit clicked(checked);
  }
  // The exception crosses the signal as a stored pointer, because Qt does not support throwing out
  // of a slot through its signal code. The exchange empties the member first, so the control does
  // not keep the exception alive after it is rethrown.
  if (click_error_) std::rethrow_exception(std::exchange(click_error_, nullptr));
}

void TCheckBox::Clicked() {
  if (!OnClick) return;
  if (!changing_from_code_) {
    Application::Dispatch(OnClick);
    return;
  }
  try {
    OnClick();
  } catch (...) {
    click_error_ = std::current_exception();
  }
}

// --- TRadioGroup -----------------------------------------------------------

TRadioGroup::TRadioGroup(TForm& owner, QWidget* parent, const QString& name, const QString& caption)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  owner.InsertComponent(*this, *this, name);
}

std::string TRadioGroup::Name() const { return ComponentName(*this); }

std::vector<std::string> TRadioGroup::Items() const {
  std::vector<std::string> items;
  items.reserve(buttons_.size());
  for (const QRadioButton* button : buttons_) items.push_back(button->text().toStdString());
  return items;
}

void TRadioGroup::SetItems(const std::vector<std::string>& items) {
  // Read before the buttons go, since ItemIndex() asks the group for its checked button. With
  // position 3 selected, two new items give min(3, 1) = 1 and an empty list gives min(3, -1) = -1;
  // no selection stays -1.
  const int kept = std::min(ItemIndex(), static_cast<int>(items.size()) - 1);
  for (QRadioButton* button : buttons_) {
    group_->removeButton(button);
    delete button;
  }
  buttons_.clear();
  for (const std::string& item : items) {
    auto* button = new QRadioButton(ToQString(item), this);
    // The id is the button's position, because the size is taken before push_back. ItemIndex()
    // depends on this: it returns checkedId() unchanged, which is -1 when no button is checked.
    group_->addButton(button, static_cast<int>(buttons_.size()));
    buttons_.push_back(button);
    // A child created under a parent that is already visible stays hidden until it is shown.
    button->show();
  }
  ArrangeButtons();
  SetItemIndex(kept);
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // With three buttons, 7 becomes 2 and -5 becomes -1. With no buttons both bounds are -1, so the
  // vector is not indexed.
  index = std::clamp(index, -1, static_cast<int>(buttons_.size()) - 1);
  if (index >= 0) {
    // The group is exclusive, so checking this button unchecks the previous one.
    buttons_[static_cast<size_t>(index)]->setChecked(true);
  } else if (QAbstractButton* checked = group_->checkedButton()) {
    // An exclusive group refuses to uncheck its checked button.
    group_->setExclusive(false);
    checked->setChecked(false);
    group_->setExclusive(true);
  }
}

QRadioButton* TRadioGroup::Button(int index) const {
  return buttons_.at(static_cast<size_t>(index));
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  ArrangeButtons();
}

void TRadioGroup::ArrangeButtons() {
  // Without buttons the row height below would divide by zero.
  if (buttons_.empty()) return;
  // One column inside the frame; the rows share the height equally and the
  // remainder is split above and below, like a classic radio group. The
  // frame is the style's, whose caption may sit above or on the frame line.
  QStyleOptionGroupBox option;
  initStyleOption(&option);
  const QRect contents =
      style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
  const int count = static_cast<int>(buttons_.size());
  const int row_height = std::max(contents.height() / count, 1);
  // For a contents height of 50 and four buttons, each row gets 12 pixels and the remaining 2 put
  // the first row 1 pixel below the top.
  const int top = contents.top() + (contents.height() - row_height * count) / 2;
  const int left = contents.left() + Scaled(6);
  const int width = std::max(contents.right() - left, 1);
  for (int i = 0; i < count; ++i) {
    buttons_[static_cast<size_t>(i)]->setGeometry(left, top + i * row_height, width, row_height);
  }
}

// --- TPanel ----------------------------------------------------------------

TPanel::TPanel(TForm& owner, QWidget* parent, const QString& name, const QString& caption)
    : QFrame(parent), caption_(caption) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  owner.InsertComponent(*this, *this, name);
}

std::string TPanel::Name() const { return ComponentName(*this); }

void TPanel::SetCaption(const QString& caption) {
  caption_ = caption;
  // The caption is drawn by paintEvent() here, not by QFrame, so a changed text needs its own
  // repaint request.
  update();
}

void TPanel::SetColor(const QColor& color) {
  QPalette colored = palette();
  colored.setColor(QPalette::Window, color);
  setPalette(colored);
  // The palette only names the color; without this flag Qt would not fill the panel with it.
  setAutoFillBackground(true);
}

void TPanel::paintEvent(QPaintEvent* event) {
  // The frame is drawn first and its painter is finished before the one below opens, as a widget
  // allows one active painter at a time. Children paint later, over the caption.
  QFrame::paintEvent(event);
  QPainter painter(this);
  painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

// --- TLabel ----------------------------------------------------------------

TLabel::TLabel(TForm& owner, QWidget* parent, const QString& name, const QString& caption)
    : QLabel(caption, parent) {
  owner.InsertComponent(*this, *this, name);
  adjustSize();
}

std::string TLabel::Name() const { return ComponentName(*this); }

void TLabel::SetCaption(const QString& caption) {
  setText(caption);
  adjustSize();
}

void TLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // The base class handles the change first, so the size is taken with the new font. This also
  // covers a font inherited from the parent.
  if (event->type() == QEvent::FontChange) adjustSize();
}

// --- TButton ---------------------------------------------------------------

TButton::TButton(TForm& owner, QWidget* parent, const QString& name, const QString& caption)
    : QPushButton(caption, parent) {
  owner.InsertComponent(*this, *this, name);
  // OnClick is looked up at each click, so it may be set or replaced after construction.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (OnClick) Application::Dispatch(OnClick);
  });
}

std::string TButton::Name() const { return ComponentName(*this); }

// --- TUpDown ---------------------------------------------------------------

TUpDown::TUpDown(TForm& owner, QWidget* parent, const QString& name)
    : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
  for (QToolButton* button : {up_, down_}) {
    // Holding an arrow down emits clicked repeatedly, and each repeat is a step with a dispatch of
    // its own. Without focus, the arrows leave the keyboard in the edit box.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Application::Dispatch([this] { Step(1); }); });
  connect(down_, &QToolButton::clicked, this,
          [this] { Application::Dispatch([this] { Step(-1); }); });
  owner.InsertComponent(*this, *this, name);
}

std::string TUpDown::Name() const { return ComponentName(*this); }

void TUpDown::SetAssociate(TEdit* edit) {
  // associate_ is a QPointer, so it turns null when the edit box is destroyed and the checks in
  // SetPosition() and Step() then skip it.
  associate_ = edit;
  SetPosition(position_);
}

void TUpDown::SetRange(int min, int max) {
  min_ = min;
  // std::clamp requires a lower bound not above the upper one. SetRange(5, 2) therefore gives
  // 5..5, and the position becomes 5.
  max_ = std::max(min, max);
  SetPosition(position_);
}

void TUpDown::SetPosition(int position) {
  position_ = std::clamp(position, min_, max_);
  if (associate_ != nullptr) associate_->setText(QString::number(position_));
}

void TUpDown::Step(int delta) {
  int value = position_;
  if (associate_ != nullptr) {
    bool ok = false;
    // Typed text does not update position_, so the number is read from the edit box at each step.
    // " 42 " with delta 1 gives 43; empty or non-numeric text fails the conversion and the step
    // starts from position_. A typed 250 in the range 0..100 ends at 100 in either direction.
    const int shown = associate_->text().trimmed().toInt(&ok);
    if (ok) value = shown;
  }
  // Widened so a step past INT_MAX cannot overflow before the clamp.
  SetPosition(
      static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + delta, min_, max_)));
}

QAbstractButton* TUpDown::UpButton() const { return up_; }
QAbstractButton* TUpDown::DownButton() const { return down_; }

void TUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  // The lower arrow takes the odd pixel: a height of 21 is split into 10 and 11, leaving no gap.
  down_->setGeometry(0, half, width(), height() - half);
}

// --- AlignClient -----------------------------------------------------------

void AlignClient(QWidget& child) { new AlignClientFilter(child); }

}  // namespace formkeeper
