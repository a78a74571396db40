// Form: a dialog described as data. It owns its controls; ShowModal hands it
// to the current toolkit and returns when the form's modal result is set or
// the close box ends it (Cancel).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/control.h"

namespace kavrelin::ui {

enum class BorderStyle { Dialog, Sizeable };
enum class FormPosition { Designed, ScreenCenter };

class Form {
 public:
  explicit Form(std::string name) : name_(std::move(name)) {}
  virtual ~Form() = default;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }

  std::string Caption;
  int Left = 0, Top = 0, ClientWidth = 0, ClientHeight = 0;  // 120 per inch
  // The outer size, where the design gives that instead of the client
  // size; 0 means "from the client size".
  int Width = 0, Height = 0;
  FormPosition Position = FormPosition::Designed;
  BorderStyle Border = BorderStyle::Dialog;
  bool SystemMenu = true;
  bool MinimizeBox = false;
  bool MaximizeBox = false;
  FontSpec Font;
  ModalResult Result = ModalResult::None;
  bool Visible = false;

  // Adds a control the form owns; returns it for setting up.
  template <typename ControlType>
  ControlType& Add(std::string name) {
    auto control = std::make_unique<ControlType>(std::move(name));
    control->Owner = this;
    ControlType& added = *control;
    controls_.push_back(std::move(control));
    return added;
  }
  // Adds a placed button with its caption. It carries no modal result: a
  // caller that wants one sets Result or lets its handler set the form's.
  Button& AddButton(std::string name, std::string caption, Bounds bounds, int tab_order,
                    int control_id) {
    Button& button = Add<Button>(std::move(name));
    button.Caption = std::move(caption);
    button.Place(bounds, tab_order, control_id);
    return button;
  }
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }
  Control* FindControl(const std::string& name) const;
  // The visible, enabled tab stops in tab order.
  std::vector<Control*> TabStops() const;
  // The tab stop after from (direction +1) or before it (-1), wrapping
  // around; from the first or the last when from is not a stop. Nullptr when
  // the form has no stops.
  Control* NextTabStop(const Control* from, int direction) const;

  // Shows the form modally through the current toolkit; returns the result
  // (Cancel when the close box ended it).
  ModalResult ShowModal();
  // What the close box does: ends the modal loop with Cancel.
  void CloseBox() { Result = ModalResult::Cancel; }

 private:
  std::string name_;
  std::vector<std::unique_ptr<Control>> controls_;
};

// Runs an event handler as the class library does: an exception it throws
// is shown in a message box (its text) and the form stays open. Returns
// false when the handler threw. Every toolkit dispatches events through it.
bool RunEventHandler(const std::function<void()>& handler);

}  // namespace kavrelin::ui
