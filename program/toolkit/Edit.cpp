/*
 * Wraps a line edit whose every text change, typed or from SetText, raises OnChange through fire.
 */
#include "toolkit/Edit.h"

#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

TEdit::TEdit(QWidget *parent, const std::string &text) : QLineEdit(qstr(text), parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { fire(OnChange, this); });
}

std::string TEdit::Text() const
{
    return stdstr(text());
}

void TEdit::SetText(const std::string &text)
{
    setText(qstr(text));
}
