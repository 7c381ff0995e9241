// The small windows of the main frame: the MDI client's picture, the logo window, the hyperlink, the
// labels of the jog pad, the workspace dialog, and the status bar's lock panes and size box.
#include <gtest/gtest.h>

#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <fstream>

#include "core/base/AppProfile.h"
#include "shell/app/CCustomStatBar.h"
#include "shell/app/CDlgLogo.h"
#include "shell/app/CFrameClient.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/FrameMessages.h"
#include "shell/settings/CDlgOpenWs.h"
#include "shell/widgets/CCustomLabel.h"
#include "shell/widgets/CStaticLink.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

// Checks each widget through what it reports or paints: geometry, colours, rendered pixels, text
// and stored profile strings. TestApplication() comes first in every test, since Qt widgets need
// an application object before they are made. Most tests build the widget alone and drive it with
// direct calls or synchronous events; the status bar test starts the whole program and works on
// its main frame. Two hooks, openUrl and keyLocks, are replaced by lambdas over local variables,
// so a test sets the outcome by changing a local and then triggers the widget again.
TEST(FrameClient, PictureCentredAndClippedWhenLarger)
{
    TestApplication();
    for (bool runwell : {true, false}) {
        CFrameClient client(runwell);
        ASSERT_FALSE(client.Picture().isNull());
        client.resize(800, 600);
        client.show();
        const QRect r = client.PictureRect();
        EXPECT_EQ(r.center(), client.viewport()->rect().center());
        client.resize(100, 80);  // smaller than the picture: centred all the same, clipped on every side
        // Lets pending resize and layout work finish, so that the rectangle read next belongs to
        // the small size.
        QCoreApplication::processEvents();
        // A picture larger than the viewport but centred on it must start at negative coordinates.
        EXPECT_LT(client.PictureRect().left(), 0);
        EXPECT_LT(client.PictureRect().top(), 0);
        EXPECT_EQ(client.PictureRect().center(), client.viewport()->rect().center());
    }
}

TEST(LogoWindow, KeepsItsPlaceAndHidesWithoutHeight)
{
    TestApplication();
    ShellRig rig;
    std::filesystem::create_directories(rig.DataFolder());
    AppProfile profile(rig.DataFolder(), "ZORMILL.INI", "WZORMILL");
    QWidget frame;
    frame.resize(600, 400);
    CDlgLogo logo(&frame);
    logo.setGeometry(400, 200, 150, 120);
    // Hidden (as a layout without it leaves it), it comes back hidden; shown, shown.
    WindowSettingsEvent save(true, &profile, nullptr);
    QCoreApplication::sendEvent(&logo, &save);
    // The second field is the shown flag. The last four are left, top, right and bottom, with the
    // far edges exclusive: 400 + 150 = 550 and 200 + 120 = 320, where QRect::right() would give
    // 549.
    EXPECT_EQ(profile.GetProfileString("WindowSettings", "LogoWindowPos"), "0,0,-1,-1,-1,-1,400,200,550,320");
    logo.show();
    QCoreApplication::sendEvent(&logo, &save);
    EXPECT_EQ(profile.GetProfileString("WindowSettings", "LogoWindowPos"), "0,1,-1,-1,-1,-1,400,200,550,320");
    // Spoils both geometry and visibility, so the checks after the restore pass only if it sets
    // both.
    logo.setGeometry(0, 0, 10, 10);
    logo.hide();
    WindowSettingsEvent restore(false, &profile, nullptr);
    QCoreApplication::sendEvent(&logo, &restore);
    EXPECT_EQ(logo.geometry(), QRect(400, 200, 150, 120));
    // The parent frame is never shown, so isVisible() would be false here in any case; isHidden()
    // reads the window's own state.
    EXPECT_FALSE(logo.isHidden());
    // Top and bottom are both 200, a height of 0, which must outweigh the shown flag of 1.
    profile.WriteProfileString("WindowSettings", "LogoWindowPos", "0,1,-1,-1,-1,-1,400,200,550,200");
    logo.show();
    QCoreApplication::sendEvent(&logo, &restore);
    EXPECT_TRUE(logo.isHidden());
    logo.SetBitmap(380);
    EXPECT_EQ(logo.Bitmap(), 380);
}

TEST(StaticLink, OpensItsTextOnlyWhenItIsAnAddress)
{
    TestApplication();
    // Braces are needed: with parentheses this would declare a function instead of an object.
    CStaticLink link{QString()};
    link.setText("https://korvanta.example");
    QList<QUrl> opened;
    bool works = false;
    // Records every attempt, even one it reports as failed, and reads works at call time, so the
    // result can be switched between clicks.
    link.openUrl = [&](const QUrl& url) {
        opened.append(url);
        return works;
    };
    // A failed open keeps the unvisited colour.
    EXPECT_FALSE(link.Open());
    EXPECT_EQ(link.LinkColor(), QColor(0, 0, 255));
    works = true;
    QTest::mouseClick(&link, Qt::LeftButton);
    // One failed Open() and one successful click.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.back(), QUrl("https://korvanta.example"));
    EXPECT_TRUE(link.Visited());
    EXPECT_EQ(link.LinkColor(), QColor(0x80, 0, 0x80));
    // A target of its own; a file or program is never opened.
    CStaticLink mail("mailto:teacher@school.example");
    // The copied lambda still refers to the same list, so attempts from all three links are
    // counted together.
    mail.openUrl = link.openUrl;
    EXPECT_TRUE(mail.Open());
    CStaticLink file("/bin/sh");
    file.openUrl = link.openUrl;
    EXPECT_FALSE(file.Open());
    // Two from the first link and one from the mail link; the file path never reached the opener.
    EXPECT_EQ(opened.size(), 3);
}

TEST(CustomLabel, FramesBackgroundAndAlignment)
{
    TestApplication();
    CCustomLabel label("0.100", CCustomLabel::kSunken | CCustomLabel::kCentred | 0x20, nullptr);
    label.resize(60, 20);
    EXPECT_EQ(label.Background(), label.palette().color(QPalette::Button));
    QImage image(label.size(), QImage::Format_RGB32);
    label.render(&image);
    // Sunken: the shadow at the top and left, the light at the bottom and right.
    const auto rgb = [&label](QPalette::ColorRole role) { return label.palette().color(role).rgb(); };
    // Row 10 is halfway down the 20-pixel label, away from the corners where light and shadow
    // meet. Column 59 below is the last of 60.
    EXPECT_EQ(image.pixel(0, 10), rgb(QPalette::Dark));
    EXPECT_EQ(image.pixel(59, 10), rgb(QPalette::Light));
    EXPECT_EQ(image.pixel(3, 3), rgb(QPalette::Button));
    // Its own colours only with 0x1000.
    label.SetColors(Qt::yellow, Qt::red);
    EXPECT_EQ(label.Background(), label.palette().color(QPalette::Button));
    label.SetStyleBits(CCustomLabel::kOwnColors | CCustomLabel::kRight);
    EXPECT_EQ(label.Background(), QColor(Qt::yellow));
    EXPECT_EQ(label.TextColor(), QColor(Qt::red));
}

TEST(WorkspaceDialog, ShowsAndTakesTheDescription)
{
    TestApplication();
    ShellRig rig;
    const auto folder = rig.root / "ws";
    std::filesystem::create_directories(folder);
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the dialog reads it.
    std::ofstream(folder / "class1.ZORMILL") << "[Settings]\nDescription=First line||second line\n";
    CDlgOpenWs load(true, "ZORMILL", QString::fromStdString(folder.string()));
    EXPECT_EQ(load.windowTitle(), "Load Workspace");
    EXPECT_EQ(load.DescriptionBox()->objectName(), "1362");
    EXPECT_TRUE(load.DescriptionBox()->isReadOnly());
    load.ShowDescriptionOf(QString::fromStdString((folder / "class1.ZORMILL").string()));
    // The double bar in the file stands for a line break in the box.
    EXPECT_EQ(load.DescriptionBox()->toPlainText(), "First line\nsecond line");
    load.ShowDescriptionOf(QString::fromStdString(folder.string()));  // a folder: nothing
    EXPECT_TRUE(load.DescriptionBox()->toPlainText().isEmpty());
    CDlgOpenWs save(false, "ZORMILL", QString::fromStdString(folder.string()));
    EXPECT_EQ(save.windowTitle(), "Save Workspace As");
    EXPECT_EQ(save.DescriptionBox()->objectName(), "1361");
    EXPECT_EQ(CDlgOpenWs::Filter("ZORMILL"), "Workspace (*.ZORMILL)");
    save.DescriptionBox()->setPlainText("Vise\nat the left");
    save.done(QDialog::Rejected);  // taken on Cancel too; the caller saves nothing then
    EXPECT_EQ(save.Description(), "Vise\nat the left");
}

TEST(StatusBarPanes, LockPanesFollowTheKeyboardAndTheSizeBoxItsRules)
{
    TestApplication();
    ShellRig rig;
    auto app = rig.Started();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->MainFrame();
    CCustomStatBar* bar = frame->StatusBarPanes();
    KeyLocks locks;
    // Held by reference: a change to locks shows only after the next UpdateStatusPanes().
    frame->keyLocks = [&locks] { return locks; };
    const auto on = [bar](int id) { return !(bar->GetPaneStyle(bar->CommandToIndex(id)) & CCustomStatBar::kDisabled); };
    // Before any update the line and clock panes are blank, never their width patterns.
    CCustomStatBar fresh;
    fresh.SetIndicators(CCustomStatBar::kMainPanes);
    EXPECT_EQ(fresh.PaneText(fresh.CommandToIndex(1801)), "");
    EXPECT_EQ(fresh.PaneText(fresh.CommandToIndex(1804)), "");
    EXPECT_EQ(fresh.PaneText(fresh.CommandToIndex(59137)), "CAP");
    frame->UpdateStatusPanes();
    EXPECT_FALSE(on(59137));
    EXPECT_FALSE(on(59138));
    EXPECT_EQ(bar->PaneText(bar->CommandToIndex(59137)), "CAP");  // grey, not blank
    locks.caps = true;
    frame->UpdateStatusPanes();
    EXPECT_TRUE(on(59137));
    EXPECT_FALSE(on(59138));
    // The first member drives pane 59137 and the second 59138; swapping them proves that a pane
    // also goes grey again.
    locks = {false, true};
    frame->UpdateStatusPanes();
    EXPECT_FALSE(on(59137));
    EXPECT_TRUE(on(59138));
    frame->showNormal();
    EXPECT_TRUE(bar->SizeBoxShown());
    frame->showMaximized();
    EXPECT_FALSE(bar->SizeBoxShown());
    // Back to normal first, so that only the fixed size can account for the missing size box.
    frame->showNormal();
    frame->setFixedSize(700, 500);
    EXPECT_FALSE(bar->SizeBoxShown());
    frame->close();
    app->ExitInstance();
}

}  // namespace
