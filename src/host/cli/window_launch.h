// Starting the window front end, which is its own executable beside vesk.
#pragma once

#include <filesystem>

namespace vesk {

// Replaces this process with vesk-window from the folder of the running
// executable; returns only when that fails, with the exit status to use.
int exec_window(const std::filesystem::path& drive_c);

}  // namespace vesk
