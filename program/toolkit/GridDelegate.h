#pragma once
// The string grid's cell delegate: a frameless line editor whose every text change
// reaches the grid, the key filter while the editor is open, and owner drawing.
#include <QStyledItemDelegate>

class TStringGrid;

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(TStringGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    TStringGrid *grid_;
};
