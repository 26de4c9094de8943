// The standard controls of a form. Each is the Qt widget that holds its
// state, registered with its owner form under a unique name, plus the
// semantics the keeper relies on (the views of component_view.h): what
// replacing the items does to the selection, that writing the current
// selection changes nothing, that a check box changed from code raises its
// click event. Event handlers (OnClick) run through the dispatch point.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "formkeeper/component_view.h"

class QAbstractButton;
class QButtonGroup;
class QRadioButton;
class QToolButton;

namespace formkeeper {

class TForm;

// Every constructor below takes the owner form, the parent widget (which
// holds the memory) and the component's name, and throws
// std::invalid_argument when the name is empty or taken in the owner.

// An edit box without a length limit.
class TEdit : public QLineEdit, public EditView {
  Q_OBJECT

 public:
  TEdit(TForm& owner, QWidget* parent, const QString& name);

  std::string Name() const override;
  std::string Text() const override;
  void SetText(const std::string& text) override;
};

// A list box with single selection. ItemIndex is the selected row (not the
// current row, which focus and keyboard may move without selecting).
class TListBox : public QListWidget, public ListBoxView {
  Q_OBJECT

 public:
  TListBox(TForm& owner, QWidget* parent, const QString& name);

  std::string Name() const override;
  std::vector<std::string> Items() const override;
  // Replaces all items; nothing is selected afterwards.
  void SetItems(const std::vector<std::string>& items) override;
  // The selected row, -1 when none.
  int ItemIndex() const override;
  // The current value: nothing. A row of the list: selects it. Anything
  // else: selects nothing.
  void SetItemIndex(int index) override;

  // The height of every row, in pixels.
  void SetItemHeight(int height);
  int ItemHeight() const { return item_height_; }

 private:
  int item_height_ = -1;
};

// A combo box with an edit part and a drop-down list; typed text is never
// added to the items.
class TComboBox : public QComboBox, public ComboBoxView {
  Q_OBJECT

 public:
  TComboBox(TForm& owner, QWidget* parent, const QString& name);

  std::string Name() const override;
  std::vector<std::string> Items() const override;
  // Replaces all items; nothing is selected and the edit part keeps its text.
  void SetItems(const std::vector<std::string>& items) override;
  // The selected item, -1 when none.
  int ItemIndex() const override;
  // The current value: nothing (so -1 after SetItems keeps the edit text).
  // A valid position selects that item and shows it in the edit part;
  // anything else selects nothing and clears the edit part.
  void SetItemIndex(int index) override;
};

// A two-state check box.
class TCheckBox : public QCheckBox, public CheckBoxView {
  Q_OBJECT

 public:
  TCheckBox(TForm& owner, QWidget* parent, const QString& name, const QString& caption);

  std::string Name() const override;
  bool Checked() const override;
  // A state different from the current one: changes it and raises the click
  // event as a user's click does (toggled, then clicked(checked), which runs
  // OnClick); an exception thrown by OnClick reaches the caller, the new
  // state staying set. The current state: nothing happens.
  void SetChecked(bool checked) override;

  // The click handler: run on every click, by the user (through the dispatch
  // point) or by SetChecked.
  std::function<void()> OnClick;

 private:
  void Clicked();

  bool changing_from_code_ = false;
  std::exception_ptr click_error_;
};

// A radio group: a captioned box with one radio button per item, laid out
// in one column and spread evenly over the box's height.
class TRadioGroup : public QGroupBox, public RadioGroupView {
  Q_OBJECT

 public:
  TRadioGroup(TForm& owner, QWidget* parent, const QString& name, const QString& caption);

  std::string Name() const override;
  // The buttons' captions.
  std::vector<std::string> Items() const override;
  // Rebuilds the buttons; the selected position is kept, lowered to the last
  // button when fewer remain (-1 when none remain).
  void SetItems(const std::vector<std::string>& items) override;
  // The selected button's position, -1 when none.
  int ItemIndex() const override;
  // Clamps index into -1..count-1, clears the selected button and selects
  // the new one (none for -1).
  void SetItemIndex(int index) override;

  // The button at position index (0 <= index < item count).
  QRadioButton* Button(int index) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ArrangeButtons();

  QButtonGroup* group_;
  std::vector<QRadioButton*> buttons_;
};

// A panel: a raised frame with its caption drawn centred behind its
// children. By default it shows its parent's background.
class TPanel : public QFrame, public Component {
  Q_OBJECT

 public:
  TPanel(TForm& owner, QWidget* parent, const QString& name, const QString& caption);

  std::string Name() const override;
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  // Paints the panel's own background in color (it no longer shows its
  // parent's).
  void SetColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// A label that sizes itself to its text, keeping its position.
class TLabel : public QLabel, public Component {
  Q_OBJECT

 public:
  TLabel(TForm& owner, QWidget* parent, const QString& name, const QString& caption);

  std::string Name() const override;
  void SetCaption(const QString& caption);

 protected:
  void changeEvent(QEvent* event) override;
};

// A push button.
class TButton : public QPushButton, public Component {
  Q_OBJECT

 public:
  TButton(TForm& owner, QWidget* parent, const QString& name, const QString& caption);

  std::string Name() const override;

  // Run through the dispatch point on every click.
  std::function<void()> OnClick;
};

// An up-down spinner: two small arrow buttons stacked, attached to an edit
// box whose number they step.
class TUpDown : public QWidget, public Component {
  Q_OBJECT

 public:
  TUpDown(TForm& owner, QWidget* parent, const QString& name);

  std::string Name() const override;

  // The edit box that shows the position (may be nullptr). Attaching writes
  // the position into it.
  void SetAssociate(TEdit* edit);
  TEdit* Associate() const { return associate_; }

  // Sets the range (max below min is raised to min) and clamps the position.
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }

  // Clamps position into Min()..Max() and writes it into the associate.
  void SetPosition(int position);
  int Position() const { return position_; }

  // What one click on an arrow does: reads the associate's number (the
  // position when it holds none), adds delta, clamps into Min()..Max() and
  // writes the result back.
  void Step(int delta);

  QAbstractButton* UpButton() const;
  QAbstractButton* DownButton() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* up_;
  QToolButton* down_;
  QPointer<TEdit> associate_;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

// Makes child fill its parent's client area now and on every resize of the
// parent (a control aligned to the client area). The child must have a
// parent.
void AlignClient(QWidget& child);

}  // namespace formkeeper
