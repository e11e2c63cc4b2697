/*
 * Wraps a push button so that each click runs its OnClick handler through fire.
 */
#include "toolkit/Button.h"

#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

TButton::TButton(QWidget *parent, const std::string &caption) : QPushButton(qstr(caption), parent)
{
    // Keeps the button from becoming a dialog's default button when it has focus.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { fire(OnClick, this); });
}

std::string TButton::Caption() const
{
    return stdstr(text());
}
