// A Qt host: its event loop runs on the GLib main context that the library's waits
// dispatch, so a quit request handled inside a wait must still end QCoreApplication::exec.
#include <QCoreApplication>
#include <QTimer>

#include "LibraryTestSupport.h"

namespace kt {
namespace {

using QtHostTest = LibraryTest;

TEST_F(QtHostTest, AQuitRequestDispatchedDuringAWaitStillEndsExec) {
  int argc = 1;
  char name[] = "library_qt_tests";
  char *argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  sim.setReg16(0x00, 0x0021);

  bool inOperation = false;
  bool quitDuringWait = false;
  bool gaveUp = false;
  uint32_t status = 0xFFFFFFFF;
  uint32_t mode = 0;
  QTimer::singleShot(0, &app, [&] {
    inOperation = true;
    status = qor_get_mode(&mode);
    inOperation = false;
  });
  QTimer::singleShot(30, &app, [&] {
    quitDuringWait = inOperation;
    QCoreApplication::quit();
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &app, [&] {
    gaveUp = true;
    QCoreApplication::exit(1);
  });
  guard.start(3000);

  const auto start = Clock::now();
  const int result = app.exec();
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(quitDuringWait) << "the quit request was not dispatched inside the library's wait";
  EXPECT_FALSE(gaveUp);
  EXPECT_LT(msSince(start), 1000.0);
  EXPECT_EQ(status, QOR_SUCCESS);
  EXPECT_EQ(mode, 0x21u);
}

}  // namespace
}  // namespace kt
