// Placeholder until the registry and code-page seams land.
namespace kavrelin::sys {}
