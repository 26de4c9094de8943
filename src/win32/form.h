// SPDX-License-Identifier: MIT
// The form and the base of its controls. A form is a top-level window that
// owns named components in creation order, as the keeper walks them; each
// component is a child window somewhere below it. Positions and sizes are
// given in design units (the layout was designed at 96 dots per inch with a
// font 13 pixels high) and scaled by the measured text height of the form's
// font over 13, again whenever the window moves to a screen of another DPI.
// The form's creation and close events run through the dispatch point, and
// a close whose handler fails is abandoned. Ending the Windows session
// closes the form as the user would, saving what the close saves.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "formkeeper/component_view.h"

namespace formkeeper::win32 {

class TForm;

// Position and size in design units, relative to the parent's client area.
struct DesignBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// A child window of a form: a common control or one of this layer's own
// windows (panels, pages, radio groups).
class TControl {
 public:
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return handle_; }
  TForm& Owner() const { return owner_; }
  // The control it lies in; nullptr when it lies on the form itself.
  TControl* Parent() const { return parent_; }
  const std::string& ComponentName() const { return name_; }

  // The caption or text the control shows.
  virtual void SetCaption(const std::string& caption);

  // Places the control at bounds (design units, scaled), now and whenever
  // the form rescales.
  void SetBounds(const DesignBounds& bounds);
  const DesignBounds& Bounds() const { return bounds_; }
  // Makes the control fill its parent's client area, now and whenever that
  // changes size.
  void SetAlignClient();
  bool AlignClient() const { return align_client_; }
  // Moves the window to its scaled bounds (or its parent's client area);
  // Resized() follows.
  virtual void Place();

  // Shows or hides the control (its children with it).
  void SetVisible(bool visible);
  // Whether the control itself is set visible (its parent may be hidden).
  bool Visible() const;

  // Position in the Tab key's order among its siblings; -1 (the default):
  // ordered after those that have one, in creation order.
  void SetTabOrder(int order) { tab_order_ = order; }
  int TabOrder() const { return tab_order_; }

  // Its own font size in points; 0 (the default): the form's font.
  void SetFontPoints(int points);

 protected:
  // Creates nothing yet: the derived constructor calls CreateHandle.
  TControl(TForm& owner, TControl* parent, std::string name);

  // Creates the window as a child of the parent's window (the form's when
  // there is no parent), above the siblings created before it, with the
  // control's font. A class of nullptr is this layer's own container class.
  // Throws std::runtime_error when the system refuses.
  void CreateHandle(const wchar_t* window_class, DWORD style, DWORD ex_style = 0,
                    const std::wstring& text = {});

  // The scaled window rectangle for the current bounds (align client: the
  // parent's client area). A control that sizes itself overrides it.
  virtual RECT PlacedRect() const;
  // The size changed (pages follow their page control).
  virtual void Resized() {}
  // The font (or the scale) changed; the new font is set already.
  virtual void FontChanged() {}
  // A notification from this control (WM_COMMAND's code or WM_NOTIFY),
  // reflected by its parent.
  virtual void Command(WORD code);
  virtual LRESULT Notify(const NMHDR& header);
  // The window that takes the focus when the Tab key reaches this control;
  // nullptr when it takes none (the Tab key then looks into its children).
  virtual HWND FocusTarget() const { return nullptr; }
  // The messages of this layer's own container windows.
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // The background colour of a container (its children's, too).
  virtual COLORREF BackgroundColor() const;

  int Scaled(int design_value) const;
  HFONT Font() const;

 private:
  friend class TForm;
  friend LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);

  TForm& owner_;
  TControl* parent_;
  std::string name_;
  HWND handle_ = nullptr;
  DesignBounds bounds_;
  bool align_client_ = false;
  int tab_order_ = -1;
  int font_points_ = 0;
};

// A control that is also a component the keeper sees through View.
template <class View>
class TViewControl : public TControl, public View {
 public:
  std::string Name() const final { return ComponentName(); }

 protected:
  using TControl::TControl;
};

class TForm : public ComponentOwner {
 public:
  // A hidden top-level window with the form font ("MS Sans Serif" 8 points)
  // at the DPI of the screen it will open on. Application::Initialize()
  // must have run. Throws std::runtime_error when the system refuses.
  TForm();
  ~TForm() override;
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  HWND Handle() const { return handle_; }

  int ComponentCount() const override;
  // 0 <= index < ComponentCount().
  Component* Components(int index) const override;
  // The component named name (exactly), or nullptr.
  Component* FindComponent(std::string_view name) const;
  TControl* FindControl(std::string_view name) const;
  // The control whose window is window, nullptr for any other window.
  TControl* ControlOf(HWND window) const;

  // Creates a control of class T, owned by the form and appended to its
  // components: new T(*this, parent, name, args...). Throws
  // std::invalid_argument when name is empty or taken in this form (the
  // state file's names must be unique).
  template <class T, class... Args>
  T& Add(TControl* parent, const std::string& name, Args&&... args) {
    static_assert(std::is_base_of_v<TControl, T> && std::is_base_of_v<Component, T>);
    CheckNewName(name);
    auto control = std::make_unique<T>(*this, parent, name, std::forward<Args>(args)...);
    T& added = *control;
    Component& component = added;
    components_.push_back({std::move(control), &component});
    return added;
  }

  void SetCaption(const std::string& caption);
  std::string Caption() const;
  // The client area's size in design units (scaled).
  void SetClientSize(int design_width, int design_height);
  // The form font's size in points (8 by default); rescales the layout.
  void SetFontPoints(int points);

  // The measured text height of the form's font over the design's 13.
  double Scale() const { return scale_; }
  // A design value (position or size) in pixels on this screen, rounded.
  int Scaled(int design_value) const;
  // The form's font at points (0: the form's size) at the current DPI.
  HFONT Font(int points = 0);
  UINT Dpi() const { return dpi_; }
  // A solid brush of color, kept until the form is destroyed.
  HBRUSH Brush(COLORREF color);

  // The creation handler: run once by DoCreate(). The close handler: run
  // when the form is asked to close; the close goes ahead only when it
  // finishes normally.
  std::function<void()> OnCreate;
  std::function<void()> OnClose;

  // Shows the form and gives the focus to its first control in Tab order.
  void Show(int show_command = SW_SHOWNORMAL);
  // What a click on the close box does: runs OnClose through the dispatch
  // point and destroys the window only when it finished normally. Returns
  // whether the form is closed now (false while another close is handled).
  bool Close();
  // Whether a close is being handled right now (its handler runs, or shows
  // a box from inside the close).
  bool Closing() const { return closing_; }

  // The message loop's keyboard handling for this form: the Tab key moves
  // through the controls in their Tab order, and the dialog keys (arrows in
  // a radio group) work. Returns true when the message was handled.
  bool PreTranslateMessage(MSG& message);
  // The controls the Tab key visits, in order (visible and enabled ones).
  std::vector<HWND> TabStops() const;

  // Rescales fonts and layout for dpi (WM_DPICHANGED does it with the
  // rectangle the system suggests).
  void ChangeDpi(UINT dpi, const RECT* suggested = nullptr);

 protected:
  // Runs OnCreate through the dispatch point. A derived form calls it at the
  // end of its constructor, once all its components exist.
  void DoCreate();

 private:
  friend class TControl;
  friend LRESULT CALLBACK FormProc(HWND, UINT, WPARAM, LPARAM);
  friend LRESULT CALLBACK ContainerProc(HWND, UINT, WPARAM, LPARAM);

  struct Entry {
    std::unique_ptr<TControl> control;
    Component* component;
  };

  void CheckNewName(const std::string& name) const;
  // The messages every parent window handles: notifications are reflected
  // to the control that sent them, static children take the container's
  // background, align-client children follow its size. Returns true with
  // *result set when it handled message.
  bool ContainerMessage(HWND window, COLORREF background, UINT message, WPARAM wparam,
                        LPARAM lparam, LRESULT* result);
  // The form's own messages.
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // Creates the fonts for the current DPI, measures the scale and gives
  // every control its font and place again.
  void ApplyMetrics();
  // Sizes the window so that its client area has the design size, scaled.
  void ApplyClientSize();
  // The align-client controls whose parent window is parent fill it again.
  void Realign(HWND parent);
  // The visible, enabled controls below parent that take the focus, in Tab
  // order, depth first.
  void AppendTabStops(const TControl* parent, std::vector<const TControl*>& stops) const;
  // The Tab key: the focus goes to the next (previous) control in Tab order.
  void MoveFocus(bool backwards);

  HWND handle_ = nullptr;
  std::vector<Entry> components_;
  UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
  int font_points_ = 8;
  double scale_ = 1.0;
  std::map<int, HFONT> fonts_;
  std::map<COLORREF, HBRUSH> brushes_;
  int client_width_ = 0;
  int client_height_ = 0;
  bool closing_ = false;
  HWND saved_focus_ = nullptr;
};

}  // namespace formkeeper::win32
