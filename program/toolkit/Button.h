#pragma once
// A push button with a caption and a click event.
#include "toolkit/Events.h"

#include <QPushButton>
#include <string>

class TButton : public QPushButton
{
    Q_OBJECT
public:
    explicit TButton(QWidget *parent = nullptr, const std::string &caption = {});

    std::string Caption() const;
    TNotifyEvent OnClick;
};
