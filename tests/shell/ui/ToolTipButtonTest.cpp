// The picture button with a tool tip: the tip shows its own text once set and goes when the button is pressed; a
// button whose tip was never set shows none and passes its mouse input on untouched.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "shell/widgets/CToolTipButton.h"
#include "tests/support/QtTestMain.h"

namespace {

struct TipButton : ::testing::Test {
    TipButton()
    {
        TestApplication();
        window.resize(200, 100);
        button = new CToolTipButton(&window, "kept for later");
        button->setGeometry(10, 10, 40, 40);
        window.show();
        QToolTip::hideText();
    }
    // Qt's question once the pointer has rested on the button; true when a tip shows.
    bool AskForTip()
    {
        QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(button, &ask);
        return QToolTip::isVisible();
    }

    QWidget window;
    CToolTipButton* button;
};

TEST_F(TipButton, WithoutATipItShowsNoneAndClicksAsAnyButton)
{
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mouseMove(button, QPoint(8, 8));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(button->ToolTip(), nullptr);
    EXPECT_FALSE(AskForTip());
}

TEST_F(TipButton, ItsTipShowsTheTextSetAndGoesWhenPressed)
{
    button->SetToolTipText("Redirect Camera");
    const CToolTipCtrl* tip = button->ToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsActive());
    EXPECT_EQ(button->accessibleName(), "Redirect Camera");

    QTest::mouseMove(button, QPoint(12, 7));
    EXPECT_EQ(tip->Relayed(), 1);
    EXPECT_EQ(tip->LastPos(), QPoint(12, 7));
    ASSERT_TRUE(AskForTip());
    EXPECT_EQ(QToolTip::text(), "Redirect Camera");

    // The press reaches the tip and the button alike.
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(12, 7));
    EXPECT_EQ(tip->Relayed(), 3);
    EXPECT_FALSE(QToolTip::isVisible());
    EXPECT_EQ(clicks.size(), 1);

    // A new text goes to the same control.
    button->SetToolTipText("Drag Image");
    EXPECT_EQ(button->ToolTip(), tip);
    ASSERT_TRUE(AskForTip());
    EXPECT_EQ(QToolTip::text(), "Drag Image");
}

}  // namespace
