#pragma once
// The QApplication every widget test runs under (offscreen, no display needed).
#include <QApplication>
#include <functional>
#include <memory>

QApplication& TestApplication();
// Lets the user-interface thread work until the condition holds; false after 60 s, a bound against hanging only:
// a simulated run moves in real time, and on a loaded machine a few seconds of moves take several times that.
bool PumpUntil(const std::function<bool()>& condition);
