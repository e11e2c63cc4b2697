#include "toolkit/Fonts.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests need one QApplication for the whole run, with the program's fonts. ctest
// sets QT_QPA_PLATFORM to offscreen; the default here covers test discovery and runs by
// hand without a display.
int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    load_design_font();
    return RUN_ALL_TESTS();
}
