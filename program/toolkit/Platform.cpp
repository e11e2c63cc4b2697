#include "toolkit/Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <chrono>
#include <thread>

void process_messages()
{
    QCoreApplication::processEvents();
}

std::string executable_folder()
{
    std::string folder = QCoreApplication::applicationDirPath().toStdString();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::vector<std::string> command_line_parameters()
{
    std::vector<std::string> parameters;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        parameters.push_back(arguments[i].toStdString());
    return parameters;
}

bool file_exists(const std::string &path)
{
    return QFileInfo(QString::fromStdString(path)).isFile();
}

void sleep_ms(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
