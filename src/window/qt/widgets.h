// SPDX-License-Identifier: MIT
// The few things the window's design asks of Qt that plain widgets do not
// do on their own: a panel with a centred caption and a colour of its own,
// an up-down spinner stepping the number of an edit box, a control that
// fills its parent's client area, list rows of one fixed height, and radio
// buttons spread over a group box's height in one column. None of them is
// kept by the keeper; the kept controls are plain Qt widgets.
#pragma once

#include <QFrame>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QColor;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace formkeeper::window {

// A panel: a raised frame with its caption drawn centred behind its
// children. By default it shows its parent's background.
class Panel : public QFrame {
  Q_OBJECT

 public:
  explicit Panel(const QString& caption, QWidget* parent = nullptr);

  QString Caption() const { return caption_; }
  // Paints the panel's own background in color (it no longer shows its
  // parent's).
  void SetColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// An up-down spinner: two small arrow buttons stacked, attached to an edit
// box whose number they step. A click on an arrow runs through the dispatch
// point.
class UpDown : public QWidget {
  Q_OBJECT

 public:
  explicit UpDown(QWidget* parent = nullptr);

  // The edit box that shows the position (may be nullptr). Attaching writes
  // the position into it.
  void SetAssociate(QLineEdit* edit);
  QLineEdit* Associate() const { return associate_; }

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
  QPointer<QLineEdit> associate_;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

// Lays its widgets out in one column over its whole height, as a classic
// radio group does: every row equally high, the remainder split above and
// below, each widget indented by indent pixels and as wide as the rest. A
// widget added later (a radio button the keeper adds) takes the next row.
class ColumnLayout : public QLayout {
 public:
  ColumnLayout(QWidget* parent, int indent);
  ~ColumnLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  QList<QLayoutItem*> items_;
  int indent_;
};

// Makes child fill its parent's client area now and on every resize of the
// parent (a control aligned to the client area). The child must have a
// parent.
void AlignClient(QWidget& child);

// Gives every row of list, also rows added later, the height height.
void SetRowHeight(QListWidget& list, int height);

}  // namespace formkeeper::window
