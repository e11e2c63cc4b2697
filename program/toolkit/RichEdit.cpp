#include "toolkit/RichEdit.h"

#include "toolkit/Latin1.h"

#include <QEvent>
#include <QRawFont>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtEndian>
#include <QtMath>
#include <algorithm>

// The plain-text layout ignores a block's line height, so this one moves each laid-out
// line onto the pitch and reports blocks of that height. The spare pixels go above the
// text, where the font's taller win ascent puts them in the design. Lines are moved
// whenever a block's rectangle is asked for, which the edit does before it paints,
// scrolls or places the cursor, so a block laid out anew is always moved back.
class PitchedTextLayout : public QPlainTextDocumentLayout
{
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    void set_pitch(int pitch) { pitch_ = pitch; }

    QRectF blockBoundingRect(const QTextBlock &block) const override
    {
        QRectF rect = QPlainTextDocumentLayout::blockBoundingRect(block);
        QTextLayout *layout = block.layout();
        if (!block.isVisible() || pitch_ <= 0 || layout->lineCount() == 0)
            return rect;
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            const int spare = std::max(0, pitch_ - qCeil(line.height()));
            line.setPosition(QPointF(line.position().x(), i * pitch_ + spare));
        }
        const qreal bottom_margin = block.next().isValid() ? 0 : document()->documentMargin();
        rect.setHeight(layout->lineCount() * pitch_ + bottom_margin);
        return rect;
    }

private:
    int pitch_ = 0;
};

namespace {

// The design's distance between the tops of two lines in this font, in pixels: the font's
// own ascent plus descent from its OS/2 table (usWinAscent + usWinDescent), never less
// than Qt's line spacing, which stands in when the font has no such table.
int line_pitch(const QFont &font)
{
    const int spacing = QFontMetrics(font).lineSpacing();
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    if (os2.size() < 78 || raw.unitsPerEm() <= 0)
        return spacing;
    const quint16 win_ascent = qFromBigEndian<quint16>(os2.constData() + 74);
    const quint16 win_descent = qFromBigEndian<quint16>(os2.constData() + 76);
    return std::max(spacing, qRound((win_ascent + win_descent) * raw.pixelSize() / raw.unitsPerEm()));
}

} // namespace

TRichEdit::TRichEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // A document of our own, since the edit takes its layout only with a new document.
    auto *text = new QTextDocument(this);
    layout_ = new PitchedTextLayout(text);
    layout_->set_pitch(line_pitch(font()));
    text->setDocumentLayout(layout_);
    setDocument(text);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TRichEdit::changeEvent(QEvent *event)
{
    // The base lays the document out again in the new font, so the pitch is set first.
    if (event->type() == QEvent::FontChange)
        layout_->set_pitch(line_pitch(font()));
    QPlainTextEdit::changeEvent(event);
}

void TRichEdit::AddLine(const std::string &line)
{
    lines_.push_back(line);
    appendPlainText(qstr(line));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
