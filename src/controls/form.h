// The form: a top-level window that owns named components in creation order,
// as the keeper walks them. Ownership here is the keeper's notion (a list of
// components); Qt's parent widget, which holds the memory, may be any widget
// of the form. The form's creation and close events run through the dispatch
// point, and a close whose handler fails is abandoned.
#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "formkeeper/component_view.h"

class QCloseEvent;

namespace formkeeper {

class TForm : public QWidget, public ComponentOwner {
  Q_OBJECT

 public:
  // A top-level window with the form font (DesignFont()).
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

  int ComponentCount() const override;
  // 0 <= index < ComponentCount().
  Component* Components(int index) const override;

  // The component named name (exactly), or nullptr.
  Component* FindComponent(const std::string& name) const;

  // Registers a component, giving object the name; called by every
  // component's constructor. A component that is destroyed leaves the list.
  // Throws std::invalid_argument when name is empty or already taken in
  // this form (names must be unique for the state file to make sense).
  void InsertComponent(QObject& object, Component& component, const QString& name);

  // The creation handler: run once by DoCreate(). The close handler: run
  // when the window is asked to close; the close goes ahead only when it
  // finishes normally.
  std::function<void()> OnCreate;
  std::function<void()> OnClose;

  // Whether a close is being handled right now (its handler runs, or shows a
  // box from inside the close).
  bool Closing() const { return closing_; }

 signals:
  // A close was handled; closed tells whether the window closed.
  void closeHandled(bool closed);

 protected:
  // Runs OnCreate through the dispatch point. A derived form calls it at the
  // end of its constructor, once all its components exist.
  void DoCreate();

  // Ignores the event, runs OnClose through the dispatch point and accepts
  // only when it returned normally: a failed close keeps the window open.
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Entry {
    QObject* object;
    Component* component;
  };
  std::vector<Entry> components_;
  bool closing_ = false;
};

// The name of a component as the keeper sees it: objectName in UTF-8.
std::string ComponentName(const QObject& object);

}  // namespace formkeeper
