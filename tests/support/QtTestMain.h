#pragma once
// The QApplication every widget test runs under (offscreen, no display needed).
#include <QApplication>
#include <functional>
#include <memory>

QApplication& TestApplication();
// Lets the user-interface thread work until the condition holds; false after 20 s (a generous bound).
bool PumpUntil(const std::function<bool()>& condition);
