#include "toolkit/Modal.h"

#include "toolkit/FileNames.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

// Qt's name filters of "description|pattern|description|pattern": each description with
// its patterns in parentheses, where Qt takes them from. "*.*" becomes "*": it stands for
// every file, and on Linux "*.*" would hide the names without a dot.
QStringList qt_name_filters(const std::string &filter)
{
    const QStringList parts = qstr(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns)
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

class QtModalSeam final : public ModalSeam
{
public:
    bool execute_file_dialog(FileDialogRequest &request) override
    {
        QFileDialog dialog(QApplication::activeWindow());
        prepare_file_dialog(dialog, request);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.file_name = stdpath(dialog.selectedFiles().first());
        return true;
    }

    void show_message(const std::string &text) override
    {
        QMessageBox::information(QApplication::activeWindow(), QApplication::applicationDisplayName(), qstr(text),
                                 QMessageBox::Ok);
    }

    void show_error(const std::string &text) override
    {
        QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), qstr(text),
                              QMessageBox::Ok);
    }
};

QtModalSeam qt_seam;
ModalSeam *installed_seam = nullptr;

} // namespace

void prepare_file_dialog(QFileDialog &dialog, const FileDialogRequest &request)
{
    dialog.setWindowTitle(qstr(request.title));
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A save replaces the file without asking; it keeps the old file whole until the new
    // text is written.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, request.save);
    // The list shows each description as given, not the patterns Qt matches.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qt_name_filters(request.filter));
    QString suffix = qstr(request.default_ext);
    if (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
    // The given folder, and only the proposed file's name: a folder in the name (the last
    // choice's) would take the dialog there instead.
    dialog.setDirectory(qpath(request.initial_dir));
    if (!request.file_name.empty())
        dialog.selectFile(qpath(request.file_name.substr(request.file_name.rfind('/') + 1)));
}

ModalSeam &modal_seam()
{
    return installed_seam ? *installed_seam : qt_seam;
}

void set_modal_seam(ModalSeam *seam)
{
    installed_seam = seam;
}

void show_message_box(const std::string &text)
{
    modal_seam().show_message(text);
}

void show_error_box(const std::string &text)
{
    modal_seam().show_error(text);
}
