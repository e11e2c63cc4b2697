#pragma once
// A one-line edit: its text and a change event for every change, typed or set by code.
#include "toolkit/Events.h"

#include <QLineEdit>
#include <string>

class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr, const std::string &text = {});

    std::string Text() const;
    void SetText(const std::string &text);
    TNotifyEvent OnChange;
};
