#pragma once
// A status bar of panels, each with a text and a width; the last panel takes the rest.
#include <QWidget>
#include <string>
#include <vector>

class QLabel;

class TStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);

    void AddPanel(const std::string &text, int width);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string &text);
    int PanelWidth(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    struct Panel {
        QLabel *label;
        int width;
    };
    std::vector<Panel> panels_;
};
