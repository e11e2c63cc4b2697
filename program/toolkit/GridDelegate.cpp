#include "toolkit/GridDelegate.h"

#include "toolkit/StringGrid.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

GridDelegate::GridDelegate(TStringGrid *grid) : QStyledItemDelegate(grid), grid_(grid)
{
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setTextMargins(0, 0, 0, 0);
    editor->setContentsMargins(0, 0, 0, 0);
    grid_->editor_opened(editor, index);
    return editor;
}

// The grid writes the edited cell at every keystroke (and a handler may write it too);
// putting an unchanged text back would move the editor's cursor to the end.
void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *line = qobject_cast<QLineEdit *>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (line && line->text() != text)
        line->setText(text);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    grid_->paint_cell(painter, option, index);
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress &&
        grid_->filter_key_event(static_cast<QKeyEvent *>(event),
                                [object](QKeyEvent *key) { QCoreApplication::sendEvent(object, key); }))
        return true;
    if (event->type() == QEvent::InputMethod)
        return true;
    // A modal box opened from inside a handler takes the focus; closing the editor then
    // would destroy it under the running handler, so the editor ignores that focus loss.
    if (event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() == Qt::ActiveWindowFocusReason)
        return true;
    return QStyledItemDelegate::eventFilter(object, event);
}
