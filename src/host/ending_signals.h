// Which signals end the program when nothing catches them: one list for every
// front end, each of which decides how it puts things back before it ends.
#pragma once

#include <vector>

namespace vesk {

// Every signal whose default action is to terminate the process or dump core,
// the real-time ones (SIGRTMIN..SIGRTMAX) included. SIGKILL and SIGSTOP are
// not among them (nothing can catch them), nor the signals between 31 and
// SIGRTMIN that the C library keeps for its threads (it refuses handlers there).
std::vector<int> ending_signals();

// The signals a fault of the program itself raises (and abort): after these
// nothing of the program may run any more, so whatever is put back is put
// back inside the handler.
bool is_fault_signal(int sig);

}  // namespace vesk
