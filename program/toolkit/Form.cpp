/*
 * Main window form: 8-bit caption, a client size that is also its floor, and a first program-made
 * show that centres it and fires OnShow.
 */
#include "toolkit/Form.h"

#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

#include <QScreen>
#include <QShowEvent>

TForm::TForm(QWidget *parent) : QWidget(parent)
{
}

std::string TForm::Caption() const
{
    return stdstr(windowTitle());
}

void TForm::SetCaption(const std::string &caption)
{
    setWindowTitle(qstr(caption));
}

void TForm::SetClientSize(int width, int height)
{
    setMinimumSize(width, height);
    resize(width, height);
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shows the window system makes itself, such as a restore from minimised, neither centre nor
    // fire.
    if (event->spontaneous())
        return;
    if (shown_)
        return;
    shown_ = true;
    if (QScreen *desktop = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(desktop->availableGeometry().center());
        move(frame.topLeft());
    }
    fire(OnShow, this);
}
