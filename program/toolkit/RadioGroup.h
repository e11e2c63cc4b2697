#pragma once
// A framed group of radio buttons: caption, items and the index of the chosen item
// (-1: none). Every change of the chosen item raises the click event, whether the user
// clicked or code set ItemIndex; choosing the item already chosen raises nothing.
#include "toolkit/Colors.h"
#include "toolkit/Events.h"

#include <QGroupBox>
#include <string>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr, const std::string &caption = {},
                         const std::vector<std::string> &items = {}, int columns = 1);

    std::string Caption() const;
    std::vector<std::string> Items() const;
    int ItemIndex() const { return item_index_; }
    void SetItemIndex(int index);
    // Puts the group back on index without raising the click event, for a handler that
    // refuses the user's choice.
    void RestoreItemIndex(int index);
    // The item that was chosen before the latest change of the chosen item.
    int PreviousItemIndex() const { return previous_index_; }
    // Colour of the caption and item texts (clWindowText or clBtnShadow).
    void SetCaptionColour(const TColor &colour);
    TColor CaptionColour() const { return caption_colour_; }
    QRadioButton *Button(int index) const;

    TNotifyEvent OnClick;

private:
    void check(int index);
    void item_toggled(int id, bool checked);

    QButtonGroup *buttons_;
    std::vector<QRadioButton *> radios_;
    int item_index_ = -1;
    int previous_index_ = -1;
    TColor caption_colour_ = clWindowText;
};
