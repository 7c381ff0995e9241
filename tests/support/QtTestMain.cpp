#include "tests/support/QtTestMain.h"

#include "tests/support/EventPump.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>

namespace {

std::unique_ptr<QApplication> g_app;

// Made before the first test and ended after the last one, while the program is still whole: a Qt
// application ended among the exit handlers finds its input devices gone.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override { TestApplication(); }
    void TearDown() override { g_app.reset(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

QApplication& TestApplication()
{
    if (!g_app) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "shellui_tests";
        static char* argv[] = {name, nullptr};
        g_app = std::make_unique<QApplication>(argc, argv);
    }
    return *g_app;
}

bool PumpUntil(const std::function<bool()>& condition)
{
    return PumpEventsUntil(condition, 60000);
}
