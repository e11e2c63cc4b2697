#pragma once
// A list of text lines with the index of the chosen line (-1: none). The click event
// follows the user's choice of a line, by mouse or by keyboard; a choice made from code
// raises nothing.
#include "toolkit/Events.h"

#include <QListWidget>
#include <string>

class TListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TListBox(QWidget *parent = nullptr);

    void AddItem(const std::string &text);
    void ClearItems() { clear(); }
    int ItemCount() const { return count(); }
    std::string Item(int index) const;
    int ItemIndex() const { return currentRow(); }
    void SetItemIndex(int index) { setCurrentRow(index); }
    // Every line takes this many pixels, whatever its font asks for.
    void SetItemHeight(int height);
    int ItemHeight() const { return item_height_; }

    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int item_height_ = 0;
};
