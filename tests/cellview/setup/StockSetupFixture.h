#pragma once
// The stock set-up dialogs' world in a test on Qt's offscreen platform, with no preview: a program INI of the
// test's own in a temporary folder that goes at the end, the shapes from the source tree, a machine context and a
// recording operator; the settings' writes are counted. And a dialog's control found by its id.
//
//   class KitDialog : public StockSetupFixture {
//       void SetUp() override { Prepare("kitsetup", "KAVMILL.INI", "[Graphic]\nStockDimMax0=12,8,4\n"); ... }
//   };
#include <gtest/gtest.h>

#include <QDialog>
#include <QString>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cellview/setup/StockSetupDialogs.h"
#include "core/base/IOperator.h"
#include "core/context/MachineContext.h"
#include "core/testing/RecordingOperator.h"
#include "gfx/ShapePath.h"
#include "tests/support/QtTestMain.h"

// The dialog's control with the id as its object name; a missing one fails the test.
template <class T = QWidget>
T* SetupControl(QWidget& dialog, int id)
{
    T* control = dialog.findChild<T*>(QString::number(id));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// The whole text of a file ("" when there is none).
inline std::string SetupFileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class StockSetupFixture : public ::testing::Test {
protected:
    // The folder /tmp/<folderName>-XXXXXX with the program INI of that name and text; edition 1 (the fixture's own
    // limits), no preview.
    void Prepare(const std::string& folderName, const std::string& iniName, const std::string& iniText)
    {
        TestApplication();
        std::string pattern = "/tmp/" + folderName + "-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        env.programIni = folder / iniName;
        env.dataFolder = folder;
        env.preview = false;
        env.edition = 1;
        env.settingsWritten = [this] { ++written; };
        std::ofstream(env.programIni) << iniText;
        gfx::shapePath().set(std::string(WKAV_SOURCE_DIR) + "/resources/shapes", gfx::ShapePath::Mode::Replace);
        SetMachineContext(&context);
        SetOperator(&op);
    }
    void TearDown() override
    {
        SetupDialogShowModal() = [](QDialog& d) { return d.exec(); };
        SetOperator(nullptr);
        SetMachineContext(nullptr);
        std::error_code error;
        if (!folder.empty()) std::filesystem::remove_all(folder, error);
    }
    std::string Ini() const { return SetupFileText(env.programIni); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRequest& b : op.Boxes()) texts.push_back(b.text);
        return texts;
    }

    std::filesystem::path folder;
    StockSetupEnvironment env;
    MachineContext context;
    RecordingOperator op;
    int written = 0;
};
