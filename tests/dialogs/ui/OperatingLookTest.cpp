// The operating bars and dialogs as the operator sees them, at their own size: every text fits its room.
// With WKAV_SCREENSHOTS naming a folder the pictures are written there (under a virtual X server they are
// the program's real look).
#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QScreen>
#include <QToolBar>

#include "DialogRig.h"
#include "dialogs/commands/OperatingCommands.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/operating/CDlgJogSet.h"
#include "dialogs/operating/CDlgPanel.h"
#include "dialogs/operating/CWndIoBar.h"
#include "dialogs/wizards/CWizardRefPt.h"
#include "dialogs/wizards/CWizardTool.h"
#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"

namespace {

using OperatingLook = DialogFixture;

// Does nothing unless the environment variable is set, so an ordinary test run writes no pictures.
// A null widget is passed over as well.
void Shoot(QWidget* widget, const QString& name)
{
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    if (!folder || !widget) return;
    QDir().mkpath(folder);
    // Pending layout and show events are worked off first, so the picture has the widget's settled
    // geometry.
    QCoreApplication::processEvents();
    widget->grab().save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

// The whole screen: the main window with its floating bars.
void ShootScreen(const QString& name)
{
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    if (!folder) return;
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    // Window 0 is the desktop. `QWidget::grab` draws just a widget and its children, so bars
    // floating as windows of their own would be missing from it.
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(folder) + "/" + name + ".png");
}

// Every visible label and button text of the widget fits the room its control has.
void ExpectTextsFit(QWidget* widget)
{
    for (QLabel* label : widget->findChildren<QLabel*>()) {
        // `isVisibleTo` asks whether the label would show if `widget` did, so the check also works
        // on a bar that is itself hidden. A wrapped label is skipped because the width of its text
        // on one line says nothing about its fit.
        if (!label->isVisibleTo(widget) || label->text().isEmpty() || label->wordWrap()) continue;
        // The '&' that marks a shortcut letter takes no room on screen. `remove` changes the
        // string in place, hence the copy.
        const int needed = label->fontMetrics().horizontalAdvance(QString(label->text()).remove('&'));
        EXPECT_LE(needed, label->contentsRect().width()) << label->text().toStdString();
    }
    for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(widget) || button->text().isEmpty()) continue;
        // A push button's text within its contents (its own least width aside); another button at its size.
        if (qobject_cast<QPushButton*>(button)) {
            // `initFrom` hands the style the button's present rectangle and state, from which it
            // works out the room left inside the frame and margins.
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const int needed = button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&'));
            EXPECT_LE(needed, contents.width()) << button->text().toStdString();
        } else {
            EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
        }
    }
    for (QGroupBox* group : widget->findChildren<QGroupBox*>())
        EXPECT_LE(group->fontMetrics().horizontalAdvance(group->title()), group->width()) << group->title().toStdString();
}

TEST_F(OperatingLook, BarsAndDialogsAtTheirOwnSize)
{
    Start();
    CDlgJog* pad = JogPadOf(*app);
    CDlgPanel* panel = PanelOf(*app);
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(pad->sizeHint(), QSize(199, 191)) << "the size of its face";
    EXPECT_EQ(panel->sizeHint(), QSize(199, 213));
    ExpectTextsFit(pad);
    ExpectTextsFit(panel);
    Shoot(pad, "jog-pad");
    Shoot(panel, "operator-panel");
    for (CWndIoBar* bar : {InputsBarOf(*app), OutputsBarOf(*app)}) {
        ASSERT_NE(bar, nullptr);
        Shoot(bar, bar->BarId() == 59399 ? "inputs-bar" : "outputs-bar");
    }
    CDlgJogSet settings(context, 0.5, frame);
    settings.speeds = {1, 12, 50};
    settings.steps = {0.001, 0.01, 0.1};
    settings.show();
    // Brings the dialog to its size hint, so the texts are measured at its own size.
    settings.adjustSize();
    QCoreApplication::processEvents();
    ExpectTextsFit(&settings);
    Shoot(&settings, "jog-settings");
    settings.hide();
    // The wizards, page by page.
    app->SetAppFlags(kAppWizardOpen | kAppRefWizardOpen);
    StartReferenceWizard(*app);
    if (auto* wizard = frame->findChild<CWizardRefPt*>()) {
        // 0 stands for no page yet, so the first page counts as new. A page is checked when its id
        // differs from the last one seen, and is not shot twice if `Next` has not moved on. The
        // loop ends once 287 has been checked, so that page must stay reachable through `Next`
        // alone.
        for (int shown = 0; shown != 287;) {
            QCoreApplication::processEvents();
            if (wizard->ActivePageId() != shown) {
                shown = wizard->ActivePageId();
                ExpectTextsFit(wizard);
                Shoot(wizard, QString("reference-wizard-%1").arg(shown));
            }
            wizard->Next();
        }
        wizard->Cancel();
    }
    // `processEvents` does not carry out `deleteLater` requests at this level. Sending them here
    // removes a wizard that was closed that way before the next step.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetHomed(context, 1);
    ASSERT_TRUE(Run(cmd::ToolWizard));
    if (auto* wizard = frame->findChild<CWizardTool*>()) {
        // The pages in the order they are visited, not by number: 271 comes between 265 and 266.
        for (int page : {262, 263, 264, 265, 271, 266, 267, 268, 269, 270}) {
            // The wizard opens on 262, so the first pass takes no step. Later passes switch the
            // Next button on themselves, so a page need not have its own work done first; the
            // comma keeps both calls under the `if`.
            if (wizard->ActivePageId() != page) wizard->SetWizardButtons(CWizardSheet::kNext), wizard->Next();
            QCoreApplication::processEvents();
            EXPECT_EQ(wizard->ActivePageId(), page);
            ExpectTextsFit(wizard);
            Shoot(wizard, QString("tool-wizard-%1").arg(page));
            if (page == 265) ShootScreen("tool-wizard-with-jog-bar");
        }
        wizard->Cancel();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A maximised window has to return to its normal state first for the 1024 x 768 to take hold.
    frame->showNormal();
    frame->resize(1024, 768);
    frame->SetScreen(kPreparationScreen);
    QCoreApplication::processEvents();
    ShootScreen("zormill-operating-1024x768");
}

TEST_F(OperatingLook, TheLathesPadHasNoThirdAxisKeys)
{
    Start({"-MT"}, ProgramId::Zorlathe);
    CDlgJog* pad = JogPadOf(*app);
    ASSERT_NE(pad, nullptr);
    // The keys are absent from the lathe's pad, not merely hidden: looking them up gives null.
    EXPECT_EQ(pad->Button(1073), nullptr);
    EXPECT_EQ(pad->Button(1074), nullptr);
    // Its texts are shown over the face, and its keys say which of its axes they move.
    EXPECT_TRUE(pad->findChild<QLabel*>("1547")->isVisibleTo(pad));
    QString tip;
    pad->GetToolTipText(pad->Button(1078), tip);
    // One line break means the tip has exactly two lines.
    EXPECT_EQ(tip.count('\n'), 1);
    ExpectTextsFit(pad);
    Shoot(pad, "jog-pad-zorlathe");
}

}  // namespace
