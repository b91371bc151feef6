// Standard output of the batch programs: a command that printed its result
// reports success only when every byte of it was written.
#pragma once

namespace vesk {

// Puts /dev/null, open for reading only, on any of descriptors 0-2 that is
// closed: a file opened later can then never become standard output by
// accident, and writes to a closed standard output fail as they should.
void guard_standard_descriptors();

// `status`, or 1 with one line on standard error ("PROGRAM: cannot write
// standard output: REASON") when anything written to standard output failed.
// `earlier_errno` is the reason of a failure the caller saw on the way.
int finish_standard_output(const char* program, int status, int earlier_errno = 0);

}  // namespace vesk
