// The 3D cell's set-up dialogs (stock, fixtures, tool holder, tailstock, verifier), the mills' verification
// settings and Tunedeck's sheet, on Qt's offscreen platform: on each page no two controls share an Alt key.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>

#include "cellview/setup/CDlgSetup3dVerifier.h"
#include "cellview/setup/CDlgSetupACC.h"
#include "cellview/setup/CDlgSetupATC.h"
#include "cellview/setup/CDlgSetupClamps.h"
#include "cellview/setup/CDlgSetupRouterClamps.h"
#include "cellview/setup/CDlgSetupSmallClamps.h"
#include "cellview/setup/CDlgSetupTailStock.h"
#include "cellview/setup/CDlgSetupVise.h"
#include "config/CAboutDlg.h"
#include "config/CDlgBox.h"
#include "tests/cellview/setup/StockSetupFixture.h"
#include "tests/dialogs/altkeys/AltKeys.h"
#include "tests/tunedeck/TunedeckRig.h"
#include "verify/mill/ui/CDlgVerSetup.h"

namespace {

namespace fs = std::filesystem;

// Adds the starting profile to the stock set-up fixture, whose env and folder the tests use. Each
// test changes env as it goes, so the sections within a test depend on their order.
class CellAltKeys : public StockSetupFixture {
protected:
    void SetUp() override
    {
        Prepare("altkeys", "ZORMILL.INI",
                "[Graphic]\nStockDimMax0=6,4,1.5\nSpacerDimMax0=6,4,1\n[Verify]\nStockDim=3,2,0.75\n");
    }
};

TEST_F(CellAltKeys, StockAndFixtures)
{
    {
        CDlgSetupSmallClamps clamps(env);
        ExpectAltKeysOwnLetters(clamps, "Stock & Clamps");
    }
    // One class serves several machines: env.family, together with the type, decides what is
    // built. The default family is checked with types 1 to 3, Kavmill with 1 and 4, and the router
    // with 2.
    for (int type = 1; type <= 3; ++type) {
        CDlgSetupVise vise(env, type);
        ExpectAltKeysOwnLetters(vise, "Stock & Vise");
    }
    env.family = visesetup::ViseFamily::Kavmill;
    for (int type : {1, 4}) {
        CDlgSetupVise vise(env, type);
        ExpectAltKeysOwnLetters(vise, "Kavmill Stock & Vise");
    }
    {
        // The table's cell file is put in the test's folder before the dialog that works with the
        // KAVMILL cell base is built. copy_file throws if the source is missing or the target
        // exists already, so this can run only once per folder.
        fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells/KAVMILLTABLE.3DC", folder / "KAVMILLTABLE.3DC");
        env.cellBase = "KAVMILL";
        CDlgSetupClamps steps(env);
        ExpectAltKeysOwnLetters(steps, "Kavmill Stock & Step Clamps");
    }
    // The family stays set from here on, so the router clamps below are built under it too.
    env.family = visesetup::ViseFamily::Router;
    {
        CDlgSetupVise jig(env, 2);
        ExpectAltKeysOwnLetters(jig, "Pelrouter Stock & Jig");
    }
    for (int kind : {0, 1}) {
        CDlgSetupRouterClamps clamps(env, kind);
        ExpectAltKeysOwnLetters(clamps, "Pelrouter Stock & Clamps");
    }
}

TEST_F(CellAltKeys, HolderTailstockVerifierAndVerifySettings)
{
    for (bool kavlathe : {false, true}) {
        CDlgSetupACC holder(env.programIni, 1, kavlathe, {});
        ExpectAltKeysOwnLetters(holder, "Setup Tool Holder");
        CDlgSetupTailStock tailstock(env.programIni, kavlathe, false, {});
        ExpectAltKeysOwnLetters(tailstock, "Setup Tailstock");
    }
    {
        CDlgSetup3dVerifier::Environment e;
        e.programIni = env.programIni;
        CDlgSetup3dVerifier verifier(e);
        ExpectAltKeysOwnLetters(verifier, "3D Verify Setup");
    }
    for (int edition : {0, 1}) {
        CDlgSetupATC::Environment e;
        e.programIni = env.programIni;
        e.programFolder = folder;
        e.edition = edition;
        CDlgSetupATC atc(e);
        ExpectAltKeysOwnLetters(atc, "Setup Tool Holder and ATC");
    }
    for (int edition : {0, 1}) {
        CDlgVerSetup sheet(folder / "ZORMILL.INI", edition);
        // ShowModal is a replaceable function shared by the whole class. Here it checks the sheet
        // and answers Rejected, so DoModal returns without waiting for a user.
        CDlgVerSetup::ShowModal() = [](CDlgVerSetup& s) {
            ExpectAltKeysOwnLetters(s, "Verify Settings");
            return int(QDialog::Rejected);
        };
        sheet.DoModal(0);
    }
    // The replacement would outlast this test, so the usual modal run is put back for whatever
    // follows in the same process.
    CDlgVerSetup::ShowModal() = [](CDlgVerSetup& s) { return s.exec(); };
}

using TunedeckAltKeys = TunedeckRig;

TEST_F(TunedeckAltKeys, SheetAboutAndBox)
{
    auto sheet = Sheet();
    // The sheet is dereferenced on the next line, so a null one has to end the test here.
    ASSERT_NE(sheet, nullptr);
    ExpectAltKeysOwnLetters(*sheet, "Configure");
    CAboutDlg about("Tunedeck");
    ExpectAltKeysOwnLetters(about, "About Tunedeck");
    CDlgBox box;
    ExpectAltKeysOwnLetters(box, "Tunedeck box");
}

}  // namespace
