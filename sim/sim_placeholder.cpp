// Keeps karvo_sim non-empty until the simulated unit lands.
namespace { [[maybe_unused]] int simPlaceholder = 0; }
