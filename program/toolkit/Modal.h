#pragma once
// Everything modal (file dialogs, the message box, the application's error box) goes
// through one replaceable seam, so that tests can script the answers and record the
// texts instead of blocking in a dialog.
#include <string>

struct FileDialogRequest {
    bool save = false;
    std::string title;
    std::string initial_dir; // this and file_name: the file system's bytes
    std::string filter;      // "description|pattern|description|pattern"
    std::string default_ext; // with its leading dot, e.g. ".dpe"
    std::string file_name;   // in: proposed name; out: the chosen file
};

class ModalSeam
{
public:
    virtual ~ModalSeam() = default;
    // Returns false when the user cancels; on true request.file_name holds the choice.
    virtual bool execute_file_dialog(FileDialogRequest &request) = 0;
    // A message with only an OK button.
    virtual void show_message(const std::string &text) = 0;
    // The application's error box.
    virtual void show_error(const std::string &text) = 0;
};

class QFileDialog;
// Readies Qt's dialog for request, as the seam that opens Qt's dialogs runs it: in the
// given folder (not the one used last), the proposed name without its folder, each
// filter's description shown and its patterns matched ("*.*" matching every name), and a
// save that replaces an existing file without asking.
void prepare_file_dialog(QFileDialog &dialog, const FileDialogRequest &request);

// The seam in use: the one installed last, or the one that opens Qt dialogs.
ModalSeam &modal_seam();
// Installs seam (not owned); nullptr returns to Qt's dialogs.
void set_modal_seam(ModalSeam *seam);

void show_message_box(const std::string &text);
void show_error_box(const std::string &text);
