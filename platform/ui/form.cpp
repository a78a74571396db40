#include "platform/ui/form.h"

#include <algorithm>

#include "platform/ui/toolkit.h"

namespace kavrelin::ui {

void Button::Click() {
  if (OnClick) OnClick(*this);
  if (Result != ModalResult::None && Owner != nullptr) Owner->Result = Result;
}

bool ListBox::IsSelected(int index) const {
  auto position = static_cast<size_t>(index);
  return index >= 0 && position < Selected.size() && Selected[position];
}

Control* Form::FindControl(const std::string& name) const {
  for (const auto& control : controls_) {
    if (control->Name() == name) return control.get();
  }
  return nullptr;
}

std::vector<Control*> Form::TabStops() const {
  std::vector<Control*> stops;
  for (const auto& control : controls_) {
    if (control->TabOrder >= 0 && control->Visible && control->Enabled) stops.push_back(control.get());
  }
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Control* a, const Control* b) { return a->TabOrder < b->TabOrder; });
  return stops;
}

ModalResult Form::ShowModal() {
  Result = ModalResult::None;
  Visible = true;
  ModalResult result = CurrentToolkit().ShowModal(*this);
  Visible = false;
  return result;
}

}  // namespace kavrelin::ui
