#include "toolkit/StringList.h"

#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE *)>;

std::runtime_error file_error(const char *what, const std::string &file_name, int error)
{
    return std::runtime_error(std::string(what) + " \"" + file_name + "\". " + std::strerror(error));
}

// The reason QSaveFile gives; the temporary file is discarded with the object.
std::runtime_error save_error(const char *what, const std::string &file_name, const QSaveFile &file)
{
    return std::runtime_error(std::string(what) + " \"" + file_name + "\". " + file.errorString().toStdString());
}

} // namespace

std::vector<std::string> split_text_lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void TStringList::LoadFromFile(const std::string &file_name)
{
    File file(std::fopen(file_name.c_str(), "rb"), &std::fclose);
    if (!file)
        throw file_error("Cannot open file", file_name, errno);
    std::string text;
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0)
        text.append(block, got);
    if (std::ferror(file.get()))
        throw file_error("Cannot read file", file_name, errno);
    lines_ = split_text_lines(text);
}

void TStringList::SaveToFile(const std::string &file_name) const
{
    std::string text;
    for (const std::string &line : lines_)
        text.append(line).append("\r\n");
    // The text goes to a temporary file beside the target, which then replaces it in one
    // rename: a save that fails (disk full, no permission) leaves the old file whole.
    // Unbuffered, so that a failed write is seen here and not lost in the flush at commit.
    QSaveFile file(QString::fromStdString(file_name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw save_error("Cannot create file", file_name, file);
    if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        file.cancelWriting();
        throw save_error("Cannot write file", file_name, file);
    }
    if (!file.commit())
        throw save_error("Cannot write file", file_name, file);
}
