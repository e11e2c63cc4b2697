/*
 * Raises OnClick on every toggle, whether from the user or from SetChecked.
 */
#include "toolkit/CheckBox.h"

#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

TCheckBox::TCheckBox(QWidget *parent, const std::string &caption) : QCheckBox(qstr(caption), parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { fire(OnClick, this); });
}
