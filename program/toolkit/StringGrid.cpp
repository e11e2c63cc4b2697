/*
 * Turns a QTableWidget into a fixed-size text grid with hidden headers, no scroll bars and
 * unselectable heading cells. Typed text goes through filter_key_event, which shows each character
 * to OnKeyPress before the grid or its editor gets it. editor_opened, editor_text_edited and
 * closeEditor write the in-place editor's text into the cell and report it through OnSetEditText.
 * selection_ follows the user's selection through user_selection_changed, while SetSelection
 * stores any rectangle and shows only its part on selectable cells. Cell sizes exclude the grid
 * line, which line_width adds to each header section.
 */
#include "toolkit/StringGrid.h"

#include "toolkit/Fonts.h"
#include "toolkit/GridDelegate.h"
#include "toolkit/Handlers.h"
#include "toolkit/Latin1.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

bool is_typed_text(const QKeyEvent *event)
{
    // Tab, Delete (text "\x7f" on some platforms), Return and Escape act as keys (move,
    // delete, close the editor), not as typed characters, so a character filter must not
    // stop them.
    const int key_code = event->key();
    if (event->text().isEmpty() || key_code == Qt::Key_Tab || key_code == Qt::Key_Backtab ||
        key_code == Qt::Key_Delete || key_code == Qt::Key_Return || key_code == Qt::Key_Enter ||
        key_code == Qt::Key_Escape)
        return false;
    return event->text() != QStringLiteral("\x7f");
}

TStringGrid::TStringGrid(QWidget *parent, int cols, int rows, int fixed_cols, int fixed_rows)
    : QTableWidget(rows, cols, parent), fixed_cols_(fixed_cols), fixed_rows_(fixed_rows)
{
    // GridDelegate is a friend, so it may reach the private editor and drawing members.
    setItemDelegate(new GridDelegate(this));
    setFont(sans_font(11));
    // The hidden headers still hold the section sizes behind column widths and row heights; a
    // minimum of 1 allows one-pixel sections, and Fixed stops the user resizing them.
    for (QHeaderView *header : {horizontalHeader(), verticalHeader()}) {
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->hide();
    }
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoScroll(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    // Tab moves focus out of the grid rather than between cells, which is why is_typed_text lets
    // it pass.
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tracking reports moves with no button held, so OnMouseMove sees hovering.
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            auto *cell = new QTableWidgetItem();
            // Heading cells get no flags, so they can be neither selected nor edited, and
            // SetEditing leaves them so.
            cell->setFlags(is_fixed(c, r) ? Qt::NoItemFlags : (Qt::ItemIsSelectable | Qt::ItemIsEnabled));
            setItem(r, c, cell);
        }
    }
    // A click on a heading cell raises no OnClick.
    connect(this, &QTableWidget::clicked, this, [this](const QModelIndex &index) {
        if (!is_fixed(index.column(), index.row()))
            fire(OnClick, this);
    });
    // Only changes the user makes arrive here, as SetSelection blocks the selection model's
    // signals while it works.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &TStringGrid::user_selection_changed);
}

void TStringGrid::SetColWidth(int col, int width)
{
    // The section holds the cell plus its grid line: width 20 with lines shown gives a 21 pixel
    // section, and ColWidth subtracts the same pixel.
    horizontalHeader()->resizeSection(col, width + line_width());
}

int TStringGrid::ColWidth(int col) const
{
    return horizontalHeader()->sectionSize(col) - line_width();
}

void TStringGrid::SetRowHeight(int row, int height)
{
    verticalHeader()->resizeSection(row, height + line_width());
}

int TStringGrid::RowHeight(int row) const
{
    return verticalHeader()->sectionSize(row) - line_width();
}

void TStringGrid::SetDefaultColWidth(int width)
{
    for (int c = 0; c < columnCount(); ++c)
        SetColWidth(c, width);
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    for (int r = 0; r < rowCount(); ++r)
        SetRowHeight(r, height);
}

void TStringGrid::FitToCells()
{
    int width = 0;
    for (int c = 0; c < columnCount(); ++c)
        width += horizontalHeader()->sectionSize(c);
    int height = 0;
    for (int r = 0; r < rowCount(); ++r)
        height += verticalHeader()->sectionSize(r);
    // The last column's and row's grid lines fall under the frame, so that the frame
    // alone closes the grid as the lines close the cells inside it.
    const int frame = 2 * frameWidth();
    // Two 21 pixel columns with lines shown and a frame of 1 give 42 + 2 - 1 = 43.
    setFixedSize(width + frame - line_width(), height + frame - line_width());
}

std::string TStringGrid::Cell(int col, int row) const
{
    const QTableWidgetItem *cell = item(row, col);
    // A cell outside the grid has no item and reads as empty.
    return cell ? stdstr(cell->text()) : std::string();
}

void TStringGrid::SetCell(int col, int row, const std::string &text)
{
    QTableWidgetItem *cell = item(row, col);
    const QString value = qstr(text);
    // Equal text is not set again, so no change signal or repaint follows; a cell outside the grid
    // is ignored.
    if (cell && cell->text() != value)
        cell->setText(value);
}

void TStringGrid::SetSelection(const TGridRect &rect)
{
    // selection_ keeps the rectangle as given, even where it reaches past the cells or onto
    // heading cells.
    selection_ = rect;
    const QSignalBlocker blocker(selectionModel());
    // Clipped to the selectable cells: with one fixed column and three columns, Left 0 and Right 5
    // become 1 and 2.
    const int left = std::max(rect.Left, fixed_cols_);
    const int top = std::max(rect.Top, fixed_rows_);
    const int right = std::min(rect.Right, columnCount() - 1);
    const int bottom = std::min(rect.Bottom, rowCount() - 1);
    // Nothing selectable remains, so the current cell is cleared as well, since paint_cell draws
    // the current cell as selected.
    if (left > right || top > bottom) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const QModelIndex top_left = model()->index(top, left);
        selectionModel()->select(QItemSelection(top_left, model()->index(bottom, right)),
                                 QItemSelectionModel::ClearAndSelect);
        // NoUpdate moves the current cell without touching the selection just made.
        selectionModel()->setCurrentIndex(top_left, QItemSelectionModel::NoUpdate);
    }
    // With the model's signals blocked the view was not told of the change, so it repaints here.
    viewport()->update();
}

void TStringGrid::user_selection_changed()
{
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    // An empty selection leaves selection_ as it was.
    if (chosen.isEmpty())
        return;
    // Starts from the first index and widens to the bounding box of all chosen cells.
    TGridRect box{chosen.first().column(), chosen.first().row(), chosen.first().column(), chosen.first().row()};
    for (const QModelIndex &index : chosen) {
        box.Left = std::min(box.Left, index.column());
        box.Top = std::min(box.Top, index.row());
        box.Right = std::max(box.Right, index.column());
        box.Bottom = std::max(box.Bottom, index.row());
    }
    selection_ = box;
}

void TStringGrid::SetEditing(bool editing)
{
    editing_ = editing;
    // AnyKeyPressed lets typing open the editor on the current cell; keyPressEvent filters that
    // key first.
    setEditTriggers(editing ? (QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                               QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed)
                            : QAbstractItemView::NoEditTriggers);
    for (int r = fixed_rows_; r < rowCount(); ++r)
        for (int c = fixed_cols_; c < columnCount(); ++c)
            item(r, c)->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | (editing ? Qt::ItemIsEditable : Qt::NoItemFlags));
}

void TStringGrid::SetRangeSelect(bool range)
{
    setSelectionMode(range ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

void TStringGrid::SetGridLines(bool lines)
{
    setShowGrid(lines);
}

void TStringGrid::MouseToCell(int x, int y, int &col, int &row) const
{
    const QModelIndex index = indexAt(QPoint(x, y));
    col = index.isValid() ? index.column() : -1;
    row = index.isValid() ? index.row() : -1;
}

TRect TStringGrid::CellRect(int col, int row) const
{
    const QRect r = visualRect(model()->index(row, col));
    // Right and Bottom lie one past the last pixel, unlike QRect::right() and bottom().
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QString TStringGrid::filter_text(const QString &text)
{
    QString kept;
    for (const QChar typed : text) {
        // A cell holds 8-bit text: a character beyond it cannot be stored.
        if (typed.unicode() > 0xFF)
            continue;
        // key is read back after the handler runs: 0 drops the character, any other value is kept.
        char key = static_cast<char>(typed.unicode());
        fire(OnKeyPress, this, key);
        // Characters from 0x80 to 0xFF are negative as char, and the uchar cast brings them back
        // unchanged.
        if (key != 0)
            kept += QChar(static_cast<uchar>(key));
    }
    return kept;
}

bool TStringGrid::filter_key_event(QKeyEvent *event, const std::function<void(QKeyEvent *)> &deliver)
{
    // The flag stops a key that has already passed the handler from being filtered again while it
    // is delivered.
    if (key_already_filtered_ || !is_typed_text(event))
        return false;
    const QString kept = filter_text(event->text());
    // Every character was dropped: the key is accepted and goes no further.
    if (kept.isEmpty()) {
        event->accept();
        return true;
    }
    key_already_filtered_ = true;
    if (kept != event->text()) {
        // Key code and modifiers stay and only the text changes, so an 'a' that the handler turned
        // into 'A' goes on as 'A'.
        QKeyEvent replaced(QEvent::KeyPress, event->key(), event->modifiers(), kept);
        deliver(&replaced);
    } else {
        deliver(event);
    }
    key_already_filtered_ = false;
    return true;
}

// Keys typed while no editor is open pass the handler here; a replaced key goes on as a
// new event, so the editor that the key opens starts with the replaced characters.
void TStringGrid::keyPressEvent(QKeyEvent *event)
{
    // The lambda calls the base handler directly, so delivery does not re-enter this override.
    if (!filter_key_event(event, [this](QKeyEvent *key) { QTableWidget::keyPressEvent(key); }))
        QTableWidget::keyPressEvent(event);
}

void TStringGrid::inputMethodEvent(QInputMethodEvent *event)
{
    event->ignore();
}

void TStringGrid::mouseMoveEvent(QMouseEvent *event)
{
    QTableWidget::mouseMoveEvent(event);
    // Viewport coordinates, the same that MouseToCell and CellRect use.
    const QPoint at = event->position().toPoint();
    fire(OnMouseMove, this, event->modifiers(), at.x(), at.y());
}

void TStringGrid::enterEvent(QEnterEvent *event)
{
    QTableWidget::enterEvent(event);
    fire(OnMouseEnter, this);
}

void TStringGrid::leaveEvent(QEvent *event)
{
    QTableWidget::leaveEvent(event);
    fire(OnMouseLeave, this);
}

void TStringGrid::editor_opened(QLineEdit *editor, const QModelIndex &index)
{
    // QPointer becomes null when the editor is destroyed, so InplaceEditor never returns a dead
    // editor.
    editor_ = editor;
    editor_index_ = index;
    // Text committed by an input method would bypass the key filter, so the editor takes
    // keys only; the delegate drops any input method event that still arrives.
    editor->setAttribute(Qt::WA_InputMethodEnabled, false);
    // textEdited fires only for user edits, not for setText, so SetCell cannot feed back into it.
    connect(editor, &QLineEdit::textEdited, this, &TStringGrid::editor_text_edited);
}

// Every change of the editor's text is written to the cell at once and reported with the
// editor's whole text.
void TStringGrid::editor_text_edited(const QString &text)
{
    // Edits that arrive after closeEditor cleared the index are ignored.
    if (!editor_index_.isValid())
        return;
    const int col = editor_index_.column();
    const int row = editor_index_.row();
    const std::string value = stdstr(text);
    SetCell(col, row, value);
    fire(OnSetEditText, this, col, row, value);
}

// The editor's last text is reported once more when it closes.
void TStringGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Only the editor that was opened is reported; clearing editor_ and editor_index_ before
    // SetCell and the handler means a later signal or a second close reports nothing more.
    if (editor_ && editor == editor_.data() && editor_index_.isValid()) {
        const int col = editor_index_.column();
        const int row = editor_index_.row();
        const std::string value = stdstr(editor_->text());
        editor_ = nullptr;
        editor_index_ = QPersistentModelIndex();
        SetCell(col, row, value);
        fire(OnSetEditText, this, col, row, value);
    }
    QTableWidget::closeEditor(editor, hint);
}

void TStringGrid::paint_cell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const int col = index.column();
    const int row = index.row();
    const QRect r = option.rect;
    const TRect rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    TGridDrawState state;
    state.fixed = is_fixed(col, row);
    // A cell shows focus only while the grid itself has the keyboard focus.
    state.focused = index == currentIndex() && hasFocus();
    // The current cell counts as selected even outside the selection; heading cells never do.
    state.selected = !state.fixed && (selectionModel()->isSelected(index) || index == currentIndex());

    // Canvas points at this painter only while the cell paints, so OnDrawCell draws through it.
    Canvas.painter = painter;
    painter->save();
    painter->setFont(font());
    // Heading cells are always drawn here and are never passed to OnDrawCell.
    if (state.fixed) {
        Canvas.BrushColor = clBtnFace;
        Canvas.FontColor = clWindowText;
        Canvas.FillRect(rect);
        Canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, Cell(col, row));
    } else if (default_drawing_) {
        Canvas.BrushColor = state.selected ? clHighlight : Color();
        Canvas.FontColor = state.selected ? clHighlightText : FontColor();
        Canvas.FillRect(rect);
        Canvas.TextRect(rect, rect.Left + 2, rect.Top + 2, Cell(col, row));
    }
    if (!state.fixed)
        fire(OnDrawCell, this, col, row, rect, state);
    // Restoring undoes any painter changes the handler made before the next cell.
    painter->restore();
    Canvas.painter = nullptr;
}
