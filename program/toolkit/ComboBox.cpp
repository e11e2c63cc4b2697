#include "toolkit/ComboBox.h"

#include "toolkit/Latin1.h"

#include <QLineEdit>
#include <QSignalBlocker>

TComboBox::TComboBox(QWidget *parent, const std::vector<std::string> &items) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    for (const std::string &item : items)
        addItem(qstr(item));
    connect(this, &QComboBox::editTextChanged, this, &TComboBox::text_edited);
}

std::string TComboBox::Text() const
{
    return stdstr(currentText());
}

void TComboBox::SetText(const std::string &text)
{
    setEditText(qstr(text));
}

void TComboBox::SetItemIndex(int index)
{
    setCurrentIndex(index);
}

std::string TComboBox::Item(int index) const
{
    return stdstr(itemText(index));
}

// Qt's current index does not follow typed text; look the text up and keep the index in
// step, putting back the text and cursor when the index change replaced them.
void TComboBox::text_edited(const QString &text)
{
    const int match = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (match != currentIndex()) {
        QLineEdit *line = lineEdit();
        const int cursor = line ? line->cursorPosition() : 0;
        {
            const QSignalBlocker blocker(this);
            setCurrentIndex(match);
            if (line && line->text() != text) {
                line->setText(text);
                line->setCursorPosition(cursor);
            }
        }
    }
}
