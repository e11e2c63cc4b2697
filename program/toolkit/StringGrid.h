#pragma once
// A grid of text cells with optional fixed (heading) rows and columns, fixed cell sizes,
// no scroll bars, in-place editing, a key filter, owner drawing, hover tracking with a
// hit test, and a selection rectangle that may lie outside the cells (then no cell shows
// selected). Columns come before rows in every argument, as the handlers expect.
#include "toolkit/Canvas.h"
#include "toolkit/Events.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <string>



struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TGridRect &) const = default;
};

struct TGridDrawState {
    bool selected = false;
    bool focused = false;
    bool fixed = false;
};

using TSetEditEvent = std::function<void(TObject *Sender, int ACol, int ARow, const std::string &Value)>;
using TDrawCellEvent =
    std::function<void(TObject *Sender, int ACol, int ARow, const TRect &Rect, TGridDrawState State)>;

class TStringGrid : public QTableWidget
{
    Q_OBJECT
public:
    TStringGrid(QWidget *parent, int cols, int rows, int fixed_cols = 0, int fixed_rows = 0);

    int ColCount() const { return columnCount(); }
    int RowCount() const { return rowCount(); }
    int FixedCols() const { return fixed_cols_; }
    int FixedRows() const { return fixed_rows_; }
    void SetColWidth(int col, int width);
    int ColWidth(int col) const;
    void SetRowHeight(int row, int height);
    int RowHeight(int row) const;
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    // Resizes the grid so that it shows exactly its cells inside its frame.
    void FitToCells();

    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string &text);

    TGridRect Selection() const { return selection_; }
    void SetSelection(const TGridRect &rect);

    void SetEditing(bool editing);
    void SetRangeSelect(bool range);
    void SetGridLines(bool lines);
    // Off: the owner-draw handler paints the cells alone.
    void SetDefaultDrawing(bool drawing) { default_drawing_ = drawing; }
    bool DefaultDrawing() const { return default_drawing_; }
    TColor Color() const { return clWindow; }
    TColor FontColor() const { return clWindowText; }

    // Column and row of the cell at (x, y) in the coordinates of the mouse events;
    // -1, -1 when the point is on no cell.
    void MouseToCell(int x, int y, int &col, int &row) const;
    // The cell's rectangle in the same coordinates.
    TRect CellRect(int col, int row) const;
    // The open in-place editor, or nullptr.
    QLineEdit *InplaceEditor() const { return editor_; }

    TCanvas Canvas;

    TSetEditEvent OnSetEditText;
    TKeyPressEvent OnKeyPress;
    TDrawCellEvent OnDrawCell;
    TMouseMoveEvent OnMouseMove;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnClick;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyboardSearch(const QString &) override {}
    // Input methods are off on the grid and its editors: their text would bypass the
    // key filter.
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    friend class GridDelegate;

    bool is_fixed(int col, int row) const { return col < fixed_cols_ || row < fixed_rows_; }
    int line_width() const { return showGrid() ? 1 : 0; }
    // The typed text after the key-press handler has seen each of its characters in
    // turn: a character it discards, or one beyond 8 bits, is dropped.
    QString filter_text(const QString &text);
    // Filters a key event that carries typed text: nothing left discards it, otherwise
    // deliver gets it, rebuilt when the text changed. False for events it leaves alone.
    bool filter_key_event(QKeyEvent *event, const std::function<void(QKeyEvent *)> &deliver);
    void editor_opened(QLineEdit *editor, const QModelIndex &index);
    void editor_text_edited(const QString &text);
    void paint_cell(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index);
    void user_selection_changed();

    int fixed_cols_;
    int fixed_rows_;
    bool editing_ = false;
    bool default_drawing_ = true;
    // Set while a key that already passed the handler travels on to the editor.
    bool key_already_filtered_ = false;
    TGridRect selection_{};
    QPointer<QLineEdit> editor_;
    QPersistentModelIndex editor_index_;
};

// True for a key event whose text is typed into a cell; false for keys without text
// (arrows, function keys) and for Tab, Delete, Return and Escape, which act as keys.
bool is_typed_text(const QKeyEvent *event);
