// What every front end does when memory runs out: its main catches the
// allocation failure, so the objects that hold the terminal, the window or a
// child process put things back as they unwind, then one line says why.
#pragma once

namespace vesk {

// The exit status after memory ran out (the program's own failure, as the
// terminal front end's other internal errors).
inline constexpr int kOutOfMemoryStatus = 70;

// Writes "PROGRAM: out of memory" to standard error without allocating, and
// returns kOutOfMemoryStatus.
int out_of_memory(const char* program);

}  // namespace vesk
