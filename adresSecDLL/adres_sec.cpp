// Placeholder until the address selection dialog lands.
namespace kavrelin {}
