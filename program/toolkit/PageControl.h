#pragma once
// Tab pages: a page control holding tab sheets, each with its caption.
#include <QTabWidget>
#include <QWidget>
#include <string>

class TTabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TTabSheet(QWidget *parent = nullptr) : QWidget(parent) {}
};

class TPageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    void AddPage(TTabSheet *page, const std::string &caption);
    std::string PageCaption(int index) const;
    int PageCount() const { return count(); }
    TTabSheet *Pages(int index) const;
    TTabSheet *ActivePage() const;
    void SetActivePage(TTabSheet *page);
};
