#include "platform/ui/toolkit.h"

namespace kavrelin::ui {
namespace {

// Answers nothing: a form closes at once as by its close box. The default
// until a real toolkit is installed.
class SilentToolkit final : public Toolkit {
 public:
  ModalResult ShowModal(Form&) override { return ModalResult::Cancel; }
  void ShowMessage(const std::string&) override {}
  void ShowPreview(const render::Document&, const PreviewOptions&) override {}
};

std::unique_ptr<Toolkit>& CurrentSlot() {
  static std::unique_ptr<Toolkit> toolkit;
  return toolkit;
}

}  // namespace

Toolkit& CurrentToolkit() {
  auto& slot = CurrentSlot();
  if (!slot) slot = MakePlatformToolkit();
  if (!slot) slot = std::make_unique<SilentToolkit>();
  return *slot;
}

void InstallToolkit(std::unique_ptr<Toolkit> toolkit) { CurrentSlot() = std::move(toolkit); }

void ShowMessage(const std::string& text) { CurrentToolkit().ShowMessage(text); }

}  // namespace kavrelin::ui
