#pragma once
// Shared helpers of the program tests: the one main window, a modal seam that records
// texts and answers file dialogs from a script, and key events sent straight to widgets.
#include "FakeLibrary.h"
#include "Unit1.h"
#include "UtilitiesLog.h"
#include "toolkit/Modal.h"

#include <QApplication>
#include <QKeyEvent>
#include <deque>
#include <optional>
#include <string>
#include <vector>

// The main window, created on first use and kept for the whole run like the program's.
inline TForm1 &main_form()
{
    if (!Form1)
        Form1 = new TForm1();
    return *Form1;
}

class RecordingSeam : public ModalSeam
{
public:
    RecordingSeam() { set_modal_seam(this); }
    ~RecordingSeam() override { set_modal_seam(nullptr); }

    bool execute_file_dialog(FileDialogRequest &request) override
    {
        dialogs.push_back(request);
        if (answers.empty() || !answers.front()) {
            if (!answers.empty())
                answers.pop_front();
            return false;
        }
        request.file_name = *answers.front();
        answers.pop_front();
        return true;
    }
    void show_message(const std::string &text) override { messages.push_back(text); }
    void show_error(const std::string &text) override { errors.push_back(text); }

    std::vector<FileDialogRequest> dialogs;
    std::deque<std::optional<std::string>> answers; // nullopt: the user cancels
    std::vector<std::string> messages;
    std::vector<std::string> errors;
};

// Sends one key press and release with its text to target.
inline void send_key(QWidget *target, int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Key code for a printable Latin-1 character, as the platform would report it.
inline int key_code_of(char c)
{
    if (c >= 'a' && c <= 'z')
        return Qt::Key_A + (c - 'a');
    return static_cast<unsigned char>(c);
}

// Types text into a grid as the user would: a key reaches the grid while no editor is
// open (which opens one on the current cell), and the open editor otherwise.
inline void type_into_grid(TStringGrid *grid, const std::string &text)
{
    for (char c : text) {
        QWidget *target = grid->InplaceEditor() ? static_cast<QWidget *>(grid->InplaceEditor()) : grid;
        const int key = c == '\b' ? int{Qt::Key_Backspace} : key_code_of(c);
        send_key(target, key, QString(QChar(static_cast<uchar>(c))));
    }
}

// The log pane's lines written since start(), a half-collected line dropped first.
struct LogWatch {
    void start() { log_line[0] = '\0'; first = main_form().ProgramLog->LineCount(); }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> added;
        for (int i = first; i < main_form().ProgramLog->LineCount(); ++i)
            added.push_back(main_form().ProgramLog->Line(i));
        return added;
    }
    int first = 0;
};
