#pragma once
// The log pane: lines are only ever added at the end, and the newest line is kept in view.
// The lines are kept as added (a line may hold an inner newline) for those who read them.
// Every line advances by the design's line pitch for the pane's font.
#include <QPlainTextEdit>
#include <string>
#include <vector>

class PitchedTextLayout;

class TRichEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TRichEdit(QWidget *parent = nullptr);

    void AddLine(const std::string &line);
    int LineCount() const { return static_cast<int>(lines_.size()); }
    const std::string &Line(int index) const { return lines_.at(static_cast<size_t>(index)); }

protected:
    void changeEvent(QEvent *event) override;

private:
    PitchedTextLayout *layout_;
    std::vector<std::string> lines_;
};
