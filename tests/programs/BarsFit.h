#pragma once
// What a screen layout must give the operator: every floating bar it placed (operator panel, jog bar, Machine
// Info, verification window) inside the main window's client area, so none stands over the docked position
// window or a tool bar, none over another, and none smaller than its face.
#include <gtest/gtest.h>

#include <QRect>
#include <utility>
#include <vector>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "shell/app/CDlgLogo.h"
#include "shell/app/CMainFrame.h"
#include "shell/docking/CDockFloat.h"
#include "shell/docking/CFloatFrame.h"

// The logo and the 3D window a screen layout placed stand inside the client area too (the logo below the bars of
// the right-hand column, the 3D window left of them).
inline void ExpectLogoAndCellWindowFit(CMainFrame& frame)
{
    const LayoutRect c = frame.LayoutInput().client;
    const QRect client(c.x, c.y, c.width, c.height);
    if (const CDlgLogo* logo = frame.LogoWindow(); logo && logo->isVisible()) {
        EXPECT_TRUE(client.contains(QRect(logo->mapToGlobal(QPoint(0, 0)), logo->size()))) << "the logo";
    }
    if (const QMdiSubWindow* cell = frame.GraphicFrame(); cell && cell->isVisible() && !cell->isMaximized()) {
        EXPECT_TRUE(frame.Client()->viewport()->rect().contains(cell->geometry())) << "the 3D window";
    }
}

// Checks the bars that show now; gives how many there were.
inline std::size_t ExpectFloatingBarsFit(CMainFrame& frame)
{
    const LayoutRect c = frame.LayoutInput().client;
    const QRect client(c.x, c.y, c.width, c.height);
    std::vector<std::pair<const char*, QRect>> floating;
    const std::pair<CMainFrame::Docking, const char*> bars[] = {{CMainFrame::Docking::Panel, "panel"},
                                                                {CMainFrame::Docking::Jog, "jog"},
                                                                {CMainFrame::Docking::Info, "info"},
                                                                {CMainFrame::Docking::Verify, "verify"}};
    for (const auto& bar : bars) {
        const CDockFloat* dock = frame.DockingBar(bar.first);
        const CFloatFrame* frameOf = dock ? dock->FloatingFrame() : nullptr;
        if (!frameOf || !frameOf->isVisible()) continue;
        SCOPED_TRACE(bar.second);
        const QRect outer = frameOf->OuterRect();
        EXPECT_TRUE(client.contains(outer)) << "inside the client area";
        const QSize face = frameOf->NeededSize();
        EXPECT_GE(frameOf->width(), face.width());
        EXPECT_GE(frameOf->height(), face.height());
        EXPECT_GE(face.height(), dock->Child()->minimumSizeHint().height());
        for (const auto& other : floating) EXPECT_FALSE(outer.intersects(other.second)) << "over the " << other.first;
        floating.emplace_back(bar.second, outer);
    }
    return floating.size();
}
