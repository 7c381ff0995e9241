#pragma once
// Rectangles of windows on the screen, and their text in a test's messages ("x,y wxh").
//
//   EXPECT_EQ(Text(GlobalRect(window)), Text(planned));

#include <QRect>
#include <QWidget>

#include <sstream>
#include <string>

inline std::string Text(const QRect& r)
{
    std::ostringstream out;
    out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return out.str();
}

// A widget's own rectangle (without a window manager's frame) in screen coordinates.
inline QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}
