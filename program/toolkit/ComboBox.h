#pragma once
// A drop-down combo box with typing. Its item index is the index of the item whose text
// equals the text in the box, or -1 when no item matches.
#include <QComboBox>
#include <string>
#include <vector>

class TComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBox(QWidget *parent = nullptr, const std::vector<std::string> &items = {});

    std::string Text() const;
    void SetText(const std::string &text);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index);
    int ItemCount() const { return count(); }
    std::string Item(int index) const;
    void SetDropDownCount(int rows) { setMaxVisibleItems(rows); }
    int DropDownCount() const { return maxVisibleItems(); }

private:
    void text_edited(const QString &text);
};
