// Worker processes for a render batch (Windows): not built here; a batch
// runs in one process.
#include <stdexcept>

#include "tools/render_batch.h"

namespace kavrelin::tools {

int RunInWorkers(const std::vector<BatchReport>&, int, const BatchSession&, BatchProgress&) {
  throw std::runtime_error("--jobs above 1 needs the Linux build; leave it out on Windows");
}

}  // namespace kavrelin::tools
