// The form's component list and its creation and close events.
#include "form.h"

#include <QCloseEvent>
#include <algorithm>
#include <stdexcept>

#include "application.h"
#include "design_metrics.h"

namespace formkeeper {

std::string ComponentName(const QObject& object) { return object.objectName().toStdString(); }

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) { setFont(DesignFont()); }

TForm::~TForm() {
  // The children are deleted after this body, by QWidget: their destroyed()
  // must not reach a form whose list is gone.
  for (const Entry& entry : components_) disconnect(entry.object, nullptr, this, nullptr);
}

int TForm::ComponentCount() const { return static_cast<int>(components_.size()); }

// The cast turns a negative index into a huge one, so at() throws std::out_of_range for it just as
// for an index past the end.
Component* TForm::Components(int index) const {
  return components_.at(static_cast<size_t>(index)).component;
}

Component* TForm::FindComponent(const std::string& name) const {
  for (const Entry& entry : components_) {
    if (ComponentName(*entry.object) == name) return entry.component;
  }
  return nullptr;
}

void TForm::InsertComponent(QObject& object, Component& component, const QString& name) {
  if (name.isEmpty()) throw std::invalid_argument("A component needs a name");
  // Both checks come before the first change, so a refused component leaves the list as it was and
  // its object unnamed by this form.
  if (FindComponent(name.toStdString()) != nullptr) {
    throw std::invalid_argument("A component named " + name.toStdString() + " already exists");
  }
  object.setObjectName(name);
  components_.push_back({&object, &component});
  // When destroyed() arrives, the derived parts of the object are already gone, so the entry is
  // matched by address alone and the component is not called.
  connect(&object, &QObject::destroyed, this, [this](QObject* gone) {
    std::erase_if(components_, [gone](const Entry& entry) { return entry.object == gone; });
  });
}

void TForm::DoCreate() {
  if (OnCreate) Application::Dispatch(OnCreate);
}

void TForm::closeEvent(QCloseEvent* event) {
  event->ignore();
  closing_ = true;
  // An unset OnClose counts as success. closing_ stays true for the whole dispatch, so Closing()
  // also holds in nested calls.
  const bool closed = !OnClose || Application::Dispatch(OnClose);  // never throws
  closing_ = false;
  if (closed) event->accept();
  emit closeHandled(closed);
}

}  // namespace formkeeper
