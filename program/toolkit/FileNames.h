#pragma once
// File names are the file system's bytes, kept in std::string. They pass to and from Qt
// only through this pair, never through the 8-bit text conversions of Latin1.h: a name
// that Qt can show decodes to the text that Qt's own dialogs show for it, and a name Qt
// gives back encodes to the bytes of the file it means.
#include "toolkit/Latin1.h"

#include <QFile>
#include <QString>
#include <string>

inline QString qpath(const std::string &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

inline std::string stdpath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// A file name as the program's 8-bit texts show it (in an error box): the name as Qt's
// dialogs show it, each character outside Latin-1 (a byte that is no valid character of
// the name's encoding among them) as "?".
inline std::string path_text(const std::string &path)
{
    return stdstr(qpath(path));
}
