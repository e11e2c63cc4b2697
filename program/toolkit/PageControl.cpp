/*
 * Tab widget holding tab sheets under 8-bit captions; lookups cast pages back to TTabSheet.
 */
#include "toolkit/PageControl.h"

#include "toolkit/Latin1.h"

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent)
{
    setDocumentMode(false);
    setUsesScrollButtons(false);
}

void TPageControl::AddPage(TTabSheet *page, const std::string &caption)
{
    addTab(page, qstr(caption));
    // Each page fills its background from its own palette.
    page->setAutoFillBackground(true);
}

std::string TPageControl::PageCaption(int index) const
{
    return stdstr(tabText(index));
}

TTabSheet *TPageControl::Pages(int index) const
{
    // An index out of range, or a page that is no TTabSheet, gives nullptr.
    return qobject_cast<TTabSheet *>(widget(index));
}

TTabSheet *TPageControl::ActivePage() const
{
    return qobject_cast<TTabSheet *>(currentWidget());
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    setCurrentWidget(page);
}
