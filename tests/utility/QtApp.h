#pragma once
// Makes sure a QApplication exists for tests that need fonts or widgets.

#include <QApplication>

namespace zep::testing_support {

inline void EnsureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "utility_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a QApplication torn down among static destructors crashes at exit.
    new QApplication(argc, argv);
}

} // namespace zep::testing_support
