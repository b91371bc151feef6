// The files "vesk design" is asked to write, checked together before anything
// runs, so that one bad name leaves none of the others written.
#pragma once

#include <string>
#include <vector>

namespace vesk {

// One output file, with the option that names it.
struct NamedOutput {
  const char* option;
  std::string path;
};

// Why the outputs cannot all be written (a folder missing or not writable, two
// options naming one file: the same folder and name, or the same file
// already there under two names), or empty when they can.
std::string output_problem(const std::vector<NamedOutput>& outputs);

}  // namespace vesk
