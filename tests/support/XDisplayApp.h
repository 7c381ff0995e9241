#pragma once
// The Qt application of a test that draws as on a desktop: made on the X display the test runs under (a
// virtual X server), before the first test, and ended after the last. Without a display there is none, and the
// tests fail: what they check is drawn on the screen.
//
//   const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("fit_tests"));
//   ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "tests/support/DisplayHold.h"

class XDisplayApp final : public ::testing::Environment {
public:
    static constexpr const char* kNoDisplay = "no X display: these tests draw on one (run them under xvfb-run)";

    explicit XDisplayApp(const char* name) : name_(name) {}
    void SetUp() override
    {
        if (!std::getenv("DISPLAY")) return;
        // A server that is resetting just now takes the connection a moment later.
        if (!HoldDisplay()) return;
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        static int argc = 1;
        static char* argv[] = {const_cast<char*>(name_), nullptr};
        App() = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { App().reset(); }
    static QApplication* Get() { return App().get(); }

private:
    static std::unique_ptr<QApplication>& App()
    {
        static std::unique_ptr<QApplication> app;
        return app;
    }
    const char* name_;
};
