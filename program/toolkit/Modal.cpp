#include "toolkit/Modal.h"

#include "toolkit/Latin1.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace {

// Turns "description|pattern|description|pattern" into Qt's "description;;description";
// Qt takes the patterns from the parentheses of each description.
QString qt_filter(const std::string &filter)
{
    const QStringList parts = qstr(filter).split(QLatin1Char('|'));
    QStringList descriptions;
    for (qsizetype i = 0; i < parts.size(); i += 2)
        descriptions << parts[i];
    return descriptions.join(QStringLiteral(";;"));
}

class QtModalSeam final : public ModalSeam
{
public:
    bool execute_file_dialog(FileDialogRequest &request) override
    {
        QFileDialog dialog(QApplication::activeWindow(), qstr(request.title), qstr(request.initial_dir),
                           qt_filter(request.filter));
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        QString suffix = qstr(request.default_ext);
        if (suffix.startsWith(QLatin1Char('.')))
            suffix.remove(0, 1);
        dialog.setDefaultSuffix(suffix);
        if (!request.file_name.empty())
            dialog.selectFile(qstr(request.file_name));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        request.file_name = dialog.selectedFiles().first().toStdString();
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
