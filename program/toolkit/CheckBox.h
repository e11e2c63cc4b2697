#pragma once
// A check box. Its click event follows every change of its state, also a change made
// from code, so that clearing the box from code runs the same handler as the user's click.
#include "toolkit/Events.h"

#include <QCheckBox>
#include <string>

class TCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TCheckBox(QWidget *parent = nullptr, const std::string &caption = {});

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }
    TNotifyEvent OnClick;
};
