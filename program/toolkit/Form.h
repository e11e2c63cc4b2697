#pragma once
// The main window's form: caption, client size (also its smallest size), centred on the
// desktop when first shown, and the show event, which fires once, at that first show.
#include "toolkit/Events.h"

#include <QWidget>
#include <string>

class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget *parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string &caption);
    void SetClientSize(int width, int height);

    TNotifyEvent OnShow;

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool shown_ = false;
};
