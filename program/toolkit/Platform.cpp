/*
 * Process services: event pumping, the executable's folder, the command line kept before Qt edits
 * argv, and sleeping.
 */
#include "toolkit/Platform.h"

#include "toolkit/FileNames.h"

#include <QCoreApplication>
#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

void process_messages()
{
    QCoreApplication::processEvents();
}

std::string executable_folder()
{
    // The link's own bytes: Qt's text of the path loses the bytes of a folder name that
    // is not valid in the locale's encoding.
    std::string folder(4096, '\0');
    // readlink writes no terminator; a length equal to the buffer may be cut short, so Qt's path
    // is used then.
    const ssize_t length = ::readlink("/proc/self/exe", folder.data(), folder.size());
    if (length > 0 && static_cast<size_t>(length) < folder.size()) {
        folder.resize(static_cast<size_t>(length));
        // Keeps through the last '/': "/opt/tool/app" becomes "/opt/tool/".
        folder.erase(folder.rfind('/') + 1);
    } else {
        folder = stdpath(QCoreApplication::applicationDirPath());
    }
    // Qt's folder path has no trailing separator, so one is added.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

namespace {
std::vector<std::string> kept_parameters;
}

void prepare_process(int argc, char **argv)
{
    // min skips the program's path; with argc 0 nothing is kept.
    kept_parameters.assign(argv + std::min(argc, 1), argv + argc);
    qunsetenv("QT_NO_GLIB");
    std::signal(SIGXFSZ, SIG_IGN);
}

std::vector<std::string> command_line_parameters()
{
    return kept_parameters;
}

void sleep_ms(unsigned milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
