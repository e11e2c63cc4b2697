/*
 * List of 8-bit lines whose rows take a fixed height once one is set, and whose OnClick follows
 * mouse clicks and row-moving keys.
 */
#include "toolkit/ListBox.h"

#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

#include <QStyledItemDelegate>

namespace {

// Draws lines as usual but gives each the list box's item height.
class FixedHeightDelegate : public QStyledItemDelegate
{
public:
    explicit FixedHeightDelegate(TListBox *list) : QStyledItemDelegate(list), list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Zero, the default, keeps the height Qt would give.
        if (list_->ItemHeight() > 0)
            size.setHeight(list_->ItemHeight());
        return size;
    }

private:
    TListBox *list_;
};

} // namespace

TListBox::TListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new FixedHeightDelegate(this));
    connect(this, &QListWidget::itemClicked, this, [this] { fire(OnClick, this); });
}

void TListBox::SetItemHeight(int height)
{
    item_height_ = height;
    // Lays the rows out again so the new height shows at once.
    doItemsLayout();
}

void TListBox::AddItem(const std::string &text)
{
    addItem(qstr(text));
}

std::string TListBox::Item(int index) const
{
    const QListWidgetItem *line = item(index);
    // An index out of range gives an empty string.
    return line ? stdstr(line->text()) : std::string();
}

void TListBox::keyPressEvent(QKeyEvent *event)
{
    // Only a key that moved the current row fires, so Down on the last line fires nothing.
    const int before = currentRow();
    QListWidget::keyPressEvent(event);
    if (currentRow() != before)
        fire(OnClick, this);
}
