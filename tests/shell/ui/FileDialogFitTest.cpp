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
#include <map>
#include <string>

#include "shell/app/CMainFrame.h"
#include "shell/base/CommandIds.h"
#include "tests/support/QtTestMain.h"
#include "tests/support/ShellRig.h"

namespace {

// The dialog's detail view once `rows` files of its folder are read (on a thread of the model's own); null when
// it has none.
QTreeView* DetailViewRead(QFileDialog& dialog, int rows)
{
    QTreeView* tree = nullptr;
    for (QTreeView* view : dialog.findChildren<QTreeView*>())
        if (view->header()->count() >= 4) tree = view;
    if (!tree) return nullptr;
    QElapsedTimer waited;
    waited.start();
    while (tree->model()->rowCount(tree->rootIndex()) < rows && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return tree;
}

// The installation's "Samples" folder holding the files given (name and text).
std::filesystem::path SamplesWith(const ShellRig& rig, const std::map<std::string, std::string>& files)
{
    const auto folder = rig.root / "Samples";
    std::filesystem::create_directories(folder);
    for (const auto& [name, text] : files) std::ofstream(folder / name) << text;
    return folder;
}

// Looks at the file dialog on the screen once its folder is read: each cell's text against its column (with the
// view's margins), the name, "633 bytes", the type and the date; and the dialog within the screen.
void LookAtFileDialog(QFileDialog& dialog)
{
    QTreeView* tree = DetailViewRead(dialog, 1);
    ASSERT_NE(tree, nullptr);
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
    const auto folder = SamplesWith(rig, {{"pocket.nc", std::string(633, ' ')}});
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

// File, Open and File, Save As from the main window: the NC programs are listed as the program's documents, not as
// the data files the desktop takes ".nc" for; other files keep the desktop's type.
TEST(FileDialogFit, FileOpenAndSaveAsNameNcProgramsAsTheProgramsDocuments)
{
    ShellRig rig;
    std::unique_ptr<CWKAV32App> app = rig.Started();
    ASSERT_NE(app, nullptr);
    const auto folder = SamplesWith(rig, {{"pocket.nc", "G0 X0\n"}, {"DRILL.NC", "G0 X0\n"}, {"notes.txt", "notes\n"}});
    ASSERT_TRUE(rig.OpenProgram(*app, "G0 X1\nM30\n"));
    for (const int command : {cmd::FileOpen, cmd::FileSaveAs}) {
        SCOPED_TRACE(command);
        std::map<QString, QString> types;
        QTimer::singleShot(0, app->MainFrame(), [&types, &folder] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setNameFilter("All Files (*)");
            dialog->setDirectory(QString::fromStdString(folder.string()));
            QTreeView* tree = DetailViewRead(*dialog, 3);
            ASSERT_NE(tree, nullptr);
            for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row)
                types[tree->model()->index(row, 0, tree->rootIndex()).data().toString()] =
                    tree->model()->index(row, 2, tree->rootIndex()).data().toString();
            dialog->reject();
        });
        app->MainFrame()->Commands().UpdateAll();
        app->MainFrame()->Commands().Execute(command);
        EXPECT_EQ(types["pocket.nc"], "NC Document");
        EXPECT_EQ(types["DRILL.NC"], "NC Document");
        EXPECT_NE(types["notes.txt"], "NC Document");
        EXPECT_FALSE(types["notes.txt"].isEmpty());
    }
    app->ExitInstance();
}

}  // namespace
