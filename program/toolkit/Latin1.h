#pragma once
// The program's texts are 8-bit, one byte per character, without any translation;
// these two conversions keep that true at the boundary to Qt's strings.
#include <QString>
#include <string>

inline QString qstr(const std::string &text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string stdstr(const QString &text)
{
    return text.toLatin1().toStdString();
}
