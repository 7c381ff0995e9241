/*
 * Creates the one QApplication on first use and, through a googletest environment, before the
 * first test runs.
 */
#include "QtTestMain.h"

#include <gtest/gtest.h>

#include <cstdlib>

QApplication& TestApplication()
{
    static std::unique_ptr<QApplication> app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // Static because QApplication keeps referring to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "shellui_tests";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QApplication>(argc, argv);
    }();
    return *app;
}

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TestApplication(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
