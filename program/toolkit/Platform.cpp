#include "toolkit/Platform.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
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

namespace {
std::vector<std::string> kept_parameters;
}

void prepare_process(int argc, char **argv)
{
    kept_parameters.assign(argv + std::min(argc, 1), argv + argc);
    qunsetenv("QT_NO_GLIB");
}

std::vector<std::string> command_line_parameters()
{
    return kept_parameters;
}

bool file_exists(const std::string &path)
{
    return QFileInfo(QString::fromStdString(path)).isFile();
}

void sleep_ms(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
