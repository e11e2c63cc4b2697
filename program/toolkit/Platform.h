#pragma once
// The process services that the program takes from its platform.
#include <string>
#include <vector>

// Dispatches the GUI thread's pending events once.
void process_messages();
// The running executable's folder, up to and including its last path separator.
std::string executable_folder();
// The command-line parameters after the program's own path.
std::vector<std::string> command_line_parameters();
bool file_exists(const std::string &path);
void sleep_ms(unsigned milliseconds);
