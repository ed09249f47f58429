#pragma once

namespace platform {

// Puts the process in the state the programs rely on before their run
// begins; each host system's backend provides it, doing nothing where the
// system needs nothing.
void prepare_process();

} // namespace platform
