#pragma once
// The QApplication every widget test runs under (offscreen, no display needed).
#include <QApplication>
#include <memory>

QApplication& TestApplication();
