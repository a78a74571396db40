// Placeholder until the report run lands.
namespace kavrelin {}
