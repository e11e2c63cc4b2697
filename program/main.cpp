// Entry point: the application with its title and fonts, the main window (FormCreate
// runs while it is built; its show handler runs on the first show) and the message loop.
// Any exception that escapes is shown in the application's error box; the exit code is 0.
#include "Unit1.h"

#include "toolkit/Fonts.h"
#include "toolkit/Modal.h"
#include "toolkit/Platform.h"

#include <QApplication>
#include <exception>

int main(int argc, char **argv)
{
    prepare_process(argc, argv);
    QApplication application(argc, argv);
    // The application's title; message boxes carry it. It is not set as the display
    // name, which some platforms would append to the window's own caption "Orvane".
    QApplication::setApplicationName(QStringLiteral("Vantorel"));
    load_design_font();
    try {
        Form1 = new TForm1();
        Form1->show();
        QApplication::exec();
    } catch (const std::exception &error) {
        show_error_box(error.what());
    } catch (...) {
        show_error_box("");
    }
    return 0;
}
