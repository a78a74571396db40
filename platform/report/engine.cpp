// Placeholder until the engine lands.
namespace kavrelin::engine {}
