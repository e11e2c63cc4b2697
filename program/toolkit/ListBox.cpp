#include "toolkit/ListBox.h"

#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

TListBox::TListBox(QWidget *parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemClicked, this, [this] { fire(OnClick, this); });
}

void TListBox::AddItem(const std::string &text)
{
    addItem(qstr(text));
}

std::string TListBox::Item(int index) const
{
    const QListWidgetItem *line = item(index);
    return line ? stdstr(line->text()) : std::string();
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before)
        fire(OnClick, this);
}
