// The program's start in a process of its own: the application object is made here,
// after prepare_process, as main makes it.
#include "Unit1.h"
#include "toolkit/Platform.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

TEST(ProgramStart, ScansTheCommandLineAsGivenAndRunsOnTheGLibLoop)
{
    qputenv("QT_NO_GLIB", "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    char words[][16] = {"Vantorel", "-style", "fusion", "-qwindowtitle", "debugkeep", "packet"};
    char *argv[] = {words[0], words[1], words[2], words[3], words[4], words[5], nullptr};
    int argc = 6;

    prepare_process(argc, argv);
    QApplication application(argc, argv);

    // The application object took its two options and their values ...
    ASSERT_EQ(argc, 2);
    EXPECT_STREQ(argv[1], "packet");
    // ... but the scan sees every word after the program's path.
    EXPECT_EQ(command_line_parameters(),
              (std::vector<std::string>{"-style", "fusion", "-qwindowtitle", "debugkeep", "packet"}));
    EXPECT_EQ(debug_flags_of(command_line_parameters()), 0x80000003u);

    EXPECT_FALSE(qEnvironmentVariableIsSet("QT_NO_GLIB"));
    struct sigaction file_size_signal {};
    sigaction(SIGXFSZ, nullptr, &file_size_signal);
    EXPECT_EQ(file_size_signal.sa_handler, SIG_IGN); // a save past the size limit fails instead
    ASSERT_NE(QAbstractEventDispatcher::instance(), nullptr);
    EXPECT_NE(std::strstr(QAbstractEventDispatcher::instance()->metaObject()->className(), "Glib"), nullptr)
        << QAbstractEventDispatcher::instance()->metaObject()->className();
}

} // namespace
