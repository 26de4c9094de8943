// SPDX-License-Identifier: MIT
// The main window's component fields, bound by name in creation order, the
// same in every front-end: each front-end declares the fields with its own
// control classes and finds a component by its own means.
#pragma once

namespace formkeeper::window {

// Calls bind(field, name) for each of form's 34 component fields, in the
// design's creation order; name is the component's name in the design and
// field the member of that name.
template <class Form, class Bind>
void BindMainFormFields(Form& form, Bind&& bind) {
  bind(form.PageControlA, "PageControlA");
  bind(form.TabSheet1, "TabSheet1");
  bind(form.Edit1, "Edit1");
  bind(form.RadioGroup1, "RadioGroup1");
  bind(form.TabSheet2, "TabSheet2");
  bind(form.Panel1, "Panel1");
  bind(form.CheckBox1, "CheckBox1");
  bind(form.ListBox1, "ListBox1");
  bind(form.ComboBox1, "ComboBox1");
  bind(form.TabSheet3, "TabSheet3");
  bind(form.PageControl1, "PageControl1");
  bind(form.TabSheet4, "TabSheet4");
  bind(form.PageControl2, "PageControl2");
  bind(form.PageControl3, "PageControl3");
  bind(form.TabSheet6, "TabSheet6");
  bind(form.Edit4, "Edit4");
  bind(form.TabSheet5, "TabSheet5");
  bind(form.PageControl4, "PageControl4");
  bind(form.ComboBox2, "ComboBox2");
  bind(form.ListBox2, "ListBox2");
  bind(form.Edit2, "Edit2");
  bind(form.PageControl5, "PageControl5");
  bind(form.TabSheet7, "TabSheet7");
  bind(form.Label1, "Label1");
  bind(form.Edit3, "Edit3");
  bind(form.TabSheet8, "TabSheet8");
  bind(form.Edit5, "Edit5");
  bind(form.Panel2, "Panel2");
  bind(form.Label2, "Label2");
  bind(form.Edit6, "Edit6");
  bind(form.UpDown1, "UpDown1");
  bind(form.CheckBox2, "CheckBox2");
  bind(form.Button1, "Button1");
  bind(form.Button2, "Button2");
}

}  // namespace formkeeper::window
