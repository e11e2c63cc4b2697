/*
 * Radio group whose button ids equal the item indices, so a toggle names its item directly;
 * item_toggled keeps item_index_ and previous_index_ and fires OnClick, check() sets or clears the
 * buttons, and RestoreItemIndex blocks the group's signals to change the choice silently.
 */
#include "toolkit/RadioGroup.h"

#include "toolkit/Fonts.h"
#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QGridLayout>

TRadioGroup::TRadioGroup(QWidget *parent, const std::string &caption, const std::vector<std::string> &items,
                         int columns)
    : QGroupBox(qstr(caption), parent), buttons_(new QButtonGroup(this))
{
    // Items fill the columns top to bottom, spread evenly over the group's height.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(8, 2, 4, 2);
    layout->setSpacing(0);
    const int count = static_cast<int>(items.size());
    // Rows per column, rounded up: 5 items in 2 columns give 3, so item 3 sits at row 0 of column
    // 1; columns of 0 or less put every item in one column.
    const int per_column = columns > 0 ? (count + columns - 1) / columns : count;
    for (const std::string &item : items) {
        const int index = static_cast<int>(radios_.size());
        auto *radio = new QRadioButton(qstr(item), this);
        buttons_->addButton(radio, index);
        radios_.push_back(radio);
        layout->addWidget(radio, index % per_column, index / per_column);
        layout->setRowStretch(index % per_column, 1);
    }
    connect(buttons_, &QButtonGroup::idToggled, this, &TRadioGroup::item_toggled);
}

std::string TRadioGroup::Caption() const
{
    return stdstr(title());
}

std::vector<std::string> TRadioGroup::Items() const
{
    std::vector<std::string> items;
    for (const QRadioButton *radio : radios_)
        items.push_back(stdstr(radio->text()));
    return items;
}

void TRadioGroup::SetItemIndex(int index)
{
    check(index);
}

void TRadioGroup::RestoreItemIndex(int index)
{
    const QSignalBlocker blocker(buttons_);
    check(index);
    // The blocked signal leaves item_toggled unrun, so the index is set here and previous_index_
    // stays as it was.
    item_index_ = index >= 0 && index < static_cast<int>(radios_.size()) ? index : -1;
}

void TRadioGroup::check(int index)
{
    if (index >= 0 && index < static_cast<int>(radios_.size())) {
        radios_[static_cast<size_t>(index)]->setChecked(true);
        return;
    }
    // Qt keeps one button of an exclusive group checked; lift that to clear them all.
    buttons_->setExclusive(false);
    // Unchecking raises toggles with checked false, which item_toggled ignores, so clearing fires
    // no OnClick.
    for (QRadioButton *radio : radios_)
        radio->setChecked(false);
    buttons_->setExclusive(true);
    item_index_ = -1;
}

void TRadioGroup::item_toggled(int id, bool checked)
{
    // The old button's uncheck arrives too; only a newly checked button that is not already the
    // chosen one counts.
    if (!checked || id == item_index_)
        return;
    previous_index_ = item_index_;
    item_index_ = id;
    fire(OnClick, this);
}

void TRadioGroup::SetCaptionColour(const TColor &colour)
{
    caption_colour_ = colour;
    set_font_colour(this, colour);
}

QRadioButton *TRadioGroup::Button(int index) const
{
    // at() throws std::out_of_range for a bad index.
    return radios_.at(static_cast<size_t>(index));
}
