// A new user's first File, Open: the dialog shows its Size, Type and Date columns whole, not "427...tes".
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "shell/app/CMainFrame.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

// Looks at the file dialog on the screen once its folder is read: each cell's text against its column (with the
// view's margins), the name, "633 bytes", the type and the date; and the dialog within the screen.
void LookAtFileDialog(QFileDialog& dialog)
{
    QTreeView* tree = nullptr;
    for (QTreeView* view : dialog.findChildren<QTreeView*>())
        if (view->header()->count() >= 4) tree = view;
    ASSERT_NE(tree, nullptr);
    // The folder is read on a thread of the model's own.
    QElapsedTimer waited;
    waited.start();
    while (tree->model()->rowCount(tree->rootIndex()) < 1 && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(tree->model()->rowCount(tree->rootIndex()), 1);
    QCoreApplication::processEvents();
    for (int column = 0; column < 4; ++column) {
        const QString text = tree->model()->index(0, column, tree->rootIndex()).data().toString();
        EXPECT_GE(tree->header()->sectionSize(column), tree->fontMetrics().horizontalAdvance(text) + 6)
            << text.toStdString();
    }
    ASSERT_NE(dialog.screen(), nullptr);
    const QSize room = dialog.screen()->availableGeometry().size();
    EXPECT_TRUE(dialog.width() <= room.width() && dialog.height() <= room.height())
        << dialog.width() << "x" << dialog.height() << " on " << room.width() << "x" << room.height();
}

TEST(FileDialogFit, AFileDialogOfTheProgramShowsItsColumnsWhole)
{
    ShellRig rig;
    std::unique_ptr<CWKAV32App> app = rig.Started();
    ASSERT_NE(app, nullptr);
    const auto folder = rig.root / "Samples";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "pocket.nc") << std::string(633, ' ');
    // A new user: no column widths that Qt's dialog kept from an earlier run.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString((rig.root / "qt").string()));
    // The way File, Open asks: Qt's own dialog, modal, from the main window.
    bool looked = false;
    QTimer::singleShot(0, app->MainFrame(), [&looked] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        LookAtFileDialog(*dialog);
        looked = true;
        dialog->reject();
    });
    QFileDialog::getOpenFileName(app->MainFrame(), "Open", QString::fromStdString(folder.string()),
                                 "Program Files (*.NC)", nullptr, QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(looked);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    app->ExitInstance();
}

}  // namespace
