#pragma once
// The process services that the program takes from its platform.
#include <string>
#include <vector>

// Dispatches the GUI thread's pending events once.
void process_messages();
// The running executable's folder, up to and including its last path separator, as the
// file system's bytes.
std::string executable_folder();
// Readies the process before the application object is made: keeps the command line as
// the process received it (the application object removes the options it knows, with
// their values, from argv), and makes Qt run its event loop on GLib's main context, the
// context that the library dispatches while it waits, so that the window stays live
// during every library wait; and ignores SIGXFSZ, so that a write past the file size
// limit fails with EFBIG instead of ending the process.
void prepare_process(int argc, char **argv);
// The command-line parameters kept by prepare_process, after the program's own path;
// none when nothing was kept.
std::vector<std::string> command_line_parameters();
void sleep_ms(unsigned milliseconds);
