#include <unistd.h>

#include "platform/ui/toolkit.h"

namespace kavrelin::ui {
std::unique_ptr<Toolkit> MakePlatformToolkit() { return nullptr; }
}  // namespace kavrelin::ui
