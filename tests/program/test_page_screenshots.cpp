/*
 * Shows the shared main window, activates each of its five pages in turn, grabs the window as an
 * image and saves it as page-<name>.png next to the test executable. processEvents after show and
 * after each page switch lets pending layout and paint events run before the grab. Each image must
 * be 719 by 498, the form's design size, and every visible direct child of a page must lie inside
 * the page. The Setup page is active again at the end, so later tests find it selected.
 */
#include "program_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Saves an image of each page into the build folder for review.
TEST(PageScreenshots, EachPageRendersToAPngFile)
{
    TForm1 &form = main_form();
    form.show();
    QCoreApplication::processEvents();
    const QString folder = QCoreApplication::applicationDirPath();
    const std::vector<std::pair<TTabSheet *, QString>> pages = {{form.TabSheet1, QStringLiteral("Setup")},
                                                                {form.TabSheet2, QStringLiteral("EDID")},
                                                                {form.TabSheet3, QStringLiteral("DPCD")},
                                                                {form.TabSheet5, QStringLiteral("Log")},
                                                                {form.TabSheet6, QStringLiteral("Hardware")}};
    for (const auto &[page, name] : pages) {
        form.PageControl1->SetActivePage(page);
        QCoreApplication::processEvents();
        const QImage image = form.grab().toImage();
        EXPECT_EQ(image.size(), QSize(719, 498));
        const QString file = QDir(folder).filePath(QStringLiteral("page-%1.png").arg(name));
        EXPECT_TRUE(image.save(file)) << file.toStdString();
        // Every control of the page lies inside it.
        for (const QWidget *child : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden()) {
                EXPECT_TRUE(page->rect().contains(child->geometry()))
                    << name.toStdString() << " " << child->objectName().toStdString();
            }
        }
    }
    form.PageControl1->SetActivePage(form.TabSheet1);
}

} // namespace
