#include "toolkit/RichEdit.h"

#include "toolkit/Latin1.h"

#include <QScrollBar>

TRichEdit::TRichEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TRichEdit::AddLine(const std::string &line)
{
    lines_.push_back(line);
    appendPlainText(qstr(line));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
