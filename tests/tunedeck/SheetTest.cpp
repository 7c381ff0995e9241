// The Tunedeck sheet over the program INI: the card address kept in step with the key store, what OK
// and Cancel write, the units of the feed, the fields' checks, the spin ranges and the Defaults buttons.

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTest>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "TunedeckRig.h"
#include "config/CPropControl.h"
#include "config/CPropGeneral.h"
#include "config/CPropOpening.h"
#include "platform/KeyStore.h"

namespace {

// The stream does not make folders, so the store's folder is made first. The unnamed stream is
// closed at the end of its statement, so the text is on disk before the caller makes a sheet.
void WriteKeys(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Files are replaced, never written in place: a new inode shows a write.
ino_t Inode(const std::filesystem::path& file)
{
    // A file that cannot be read gives 0, so two looks at a missing file compare as equal.
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Ends with a line break, so a case appends its value lines directly. In the file each pair of
// backslashes is a single one.
const std::string kPortSection = "[System\\CurrentControlSet\\Services\\TVCPort\\Parameters]\n";

}  // namespace

using TunedeckSheet = TunedeckRig;

// The program is started once and a new sheet is made for each case, so the port driver's value
// has to be read for each sheet, not kept from the start-up. The INI is looked at before the sheet
// is closed: the address is written while the sheet is made, without waiting for OK.
TEST_F(TunedeckSheet, CardAddressFollowsThePortDriverOnlyWhenItsValueCanBeRead)
{
    struct Case {
        const char* name;
        std::optional<std::string> keys;  // the key store's text; none: no file
        std::string ini;
        // What the sheet itself reports. When the driver's value cannot be read this is 928,
        // whatever the INI holds: with no store and CardAddress=512 the sheet says 928 and the INI
        // keeps 512.
        std::uint32_t address;
        std::string cardAddress;  // "Settings"/"CardAddress" after the sheet is made
        bool iniUnchanged;
    };
    // The value is read in decimal or in hexadecimal: 0x300 is 3 * 256 = 768. A driver value of 0
    // counts as the same as no CardAddress entry, so that case writes nothing and the entry stays
    // missing.
    const Case cases[] = {
        {"differs: written", kPortSection + "IoPortAddress=768\n", "[Settings]\nCardAddress=928\n", 768, "768", false},
        {"missing entry: written", kPortSection + "IoPortAddress=0x300\n", "[Settings]\nUnits=0\n", 768, "768", false},
        {"same: not rewritten", kPortSection + "IoPortAddress=768\n", "[Settings]\nCardAddress=768\n", 768, "768", true},
        {"zero equals a missing entry", kPortSection + "IoPortAddress=0\n", "[Settings]\nUnits=0\n", 0, "<missing>", true},
        {"no store", std::nullopt, "[Settings]\nCardAddress=512\n", 928, "512", true},
        {"no key", "[System\\Other]\nIoPortAddress=768\n", "[Settings]\nCardAddress=512\n", 928, "512", true},
        {"no value", kPortSection + "Start=1\n", "[Settings]\nUnits=0\n", 928, "<missing>", true},
        {"not a number", kPortSection + "IoPortAddress=port\n", "[Settings]\nUnits=0\n", 928, "<missing>", true},
    };
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a case that has no store would still see the keys of the case before it.
        // Removing a file that is not there is no error.
        std::filesystem::remove(env.keyStore);
        if (c.keys) WriteKeys(env.keyStore, *c.keys);
        WriteIni(c.ini);
        const auto before = IniText();
        // Taken after the case's INI is written and before the sheet is made, so a difference can
        // only come from making the sheet.
        const auto inode = Inode(ProgramIni());
        auto sheet = Sheet();
        EXPECT_EQ(sheet->CardAddress(), c.address);
        EXPECT_EQ(IniValue("Settings", "CardAddress"), c.cardAddress);
        if (c.iniUnchanged) {  // not even rewritten with the same text
            EXPECT_EQ(IniText(), before);
            EXPECT_EQ(Inode(ProgramIni()), inode);
        }
        sheet->reject();
    }
}

// The same edits are made on two sheets over one INI. The first is cancelled and the whole text
// compared, the second is accepted and each value looked up. UsePCI goes from 0 to 1 although no
// field was touched for it.
TEST_F(TunedeckSheet, CancelWritesNothingAndOkWritesEveryValueWithUsePci)
{
    // Holds a comment line and an entry the sheet does not know, to show that OK changes values
    // within the file and does not write a new one from its own fields. The rig makes no key store
    // file, so making the sheet adds no CardAddress and the text can be compared as a whole.
    const std::string ini =
        "; kept\n[Settings]\nUsePCI=0\nUnits=0\nDefaultMachine=1\nDefaultLFactor=0.00025\nDefaultRunFeed=12\n"
        "OldController=0\nOther=kept\n[FlowCtl]\nMaxSubs=30\nMaxSubDepth=40\n[Defaults]\nValueDispPrec=4\n";
    WriteIni(ini);
    ASSERT_TRUE(Start());

    // Each edit moves away from the loaded value (MaxSubs 30 to 50, MaxSubDepth 40 to 7, precision
    // 4 to 6), so a value that was not written would show.
    auto edit = [](CConfigureSheet& sheet) {
        sheet.GeneralPage()->RunOffline()->setChecked(true);
        sheet.GeneralPage()->MaxSubsSpin()->setValue(50);
        sheet.GeneralPage()->MaxSubDepthSpin()->setValue(7);
        sheet.GeneralPage()->PrecisionSpin()->setValue(6);
        sheet.ControlPage()->NewControllerBox()->setChecked(false);
    };
    auto cancelled = Sheet();
    edit(*cancelled);
    cancelled->GeneralPage()->RunFeedEdit()->setText("99");
    cancelled->reject();
    EXPECT_EQ(IniText(), ini);

    auto sheet = Sheet();
    // The second sheet starts from the file again: the 50 set on the cancelled sheet left nothing
    // behind.
    EXPECT_EQ(sheet->Loaded().maxSubs, 30);
    edit(*sheet);
    sheet->GeneralPage()->RunFeedEdit()->setText("2*7.5");  // the feed takes an expression
    sheet->accept();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(IniValue("Settings", "UsePCI"), "1");
    EXPECT_EQ(IniValue("Settings", "Units"), "0");
    // The setting runs opposite to the button: offline checked is stored as 0.
    EXPECT_EQ(IniValue("Settings", "DefaultMachine"), "0");
    EXPECT_EQ(IniValue("Settings", "DefaultLFactor"), "0.00025");  // untouched: not rounded to what is shown
    EXPECT_EQ(IniValue("Settings", "DefaultRunFeed"), "15");
    // Inverted as well: the box asks for the new controller, the entry names the old one, so an
    // unchecked box is stored as 1.
    EXPECT_EQ(IniValue("Settings", "OldController"), "1");
    EXPECT_EQ(IniValue("FlowCtl", "MaxSubs"), "50");
    EXPECT_EQ(IniValue("FlowCtl", "MaxSubDepth"), "7");
    EXPECT_EQ(IniValue("Defaults", "ValueDispPrec"), "6");
    EXPECT_EQ(IniValue("Settings", "Other"), "kept");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // comment is still the first line.
    EXPECT_EQ(IniText()->rfind("; kept\n", 0), 0u);
}

// The INI keeps inches whatever the units shown. 10 inches appear as 10 * 25.4 = 254.000 and go
// back as 254 / 25.4 = 10, so changing the units alone must not change the stored feed.
TEST_F(TunedeckSheet, MetricShowsTheFeedInMillimetresAndStoresInches)
{
    WriteIni("[Settings]\nUnits=0\nDefaultRunFeed=10.0\n");
    auto sheet = Sheet();
    QLineEdit* feed = sheet->GeneralPage()->RunFeedEdit();
    EXPECT_EQ(feed->text(), "10.0000");
    EXPECT_EQ(sheet->GeneralPage()->LFactorEdit()->text(), "-1.0000");

    sheet->OpeningPage()->MetricButton()->setChecked(true);
    // Page 1 is the one with the feed field. Its text is compared after the page is entered, once
    // the units chosen on the opening page have to be in effect there.
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(feed->text(), "254.000");  // one decimal fewer in millimetres
    EXPECT_EQ(sheet->GeneralPage()->LFactorEdit()->text(), "-1.0000");  // no length: not converted
    sheet->accept();
    EXPECT_EQ(IniValue("Settings", "Units"), "1");
    EXPECT_EQ(IniValue("Settings", "DefaultRunFeed"), "10");

    // This sheet finds metric units in the INI, so the feed is converted from the start with no
    // button pressed. The 508 typed next is 508 / 25.4 = 20 inches.
    auto again = Sheet();
    EXPECT_TRUE(again->OpeningPage()->MetricButton()->isChecked());
    EXPECT_EQ(again->GeneralPage()->RunFeedEdit()->text(), "254.000");
    again->GeneralPage()->RunFeedEdit()->setText("508");
    again->accept();
    EXPECT_EQ(IniValue("Settings", "DefaultRunFeed"), "20");
}

// Three kinds of failure: text that is no expression, an expression that cannot be worked out, and
// a plain number that is refused as well. Each has to block both ways off the page, changing to
// another page and OK.
TEST_F(TunedeckSheet, AFieldThatDoesNotReadKeepsTheSheetAndItsPageOpen)
{
    WriteIni("[Settings]\nDefaultRunFeed=10\n");
    auto sheet = Sheet();
    const auto before = IniText();
    ASSERT_TRUE(sheet->SetActivePage(1));
    for (const char* text : {"abc", "1/0", "2000000"}) {
        SCOPED_TRACE(text);
        // Counted anew in each round, because the operator keeps the boxes of the whole test.
        const std::size_t boxes = BoxTexts().size();
        sheet->GeneralPage()->RunFeedEdit()->setText(text);
        EXPECT_FALSE(sheet->SetActivePage(2));  // leaving the page is refused
        EXPECT_EQ(sheet->Tabs()->currentIndex(), 1);
        sheet->accept();
        // After a refused OK the sheet is still open and has no accepted result, so the next round
        // can use the same one.
        EXPECT_NE(sheet->result(), QDialog::Accepted);
        // One box from the refused page change and one from the refused OK.
        EXPECT_EQ(BoxTexts().size(), boxes + 2);
        EXPECT_EQ(IniText(), before);
    }
    // The refusals leave no lasting state: once the field reads, the same sheet changes page and
    // saves.
    sheet->GeneralPage()->RunFeedEdit()->setText("12.5");
    EXPECT_TRUE(sheet->SetActivePage(2));
    sheet->accept();
    EXPECT_EQ(IniValue("Settings", "DefaultRunFeed"), "12.5");
}

// Cancel closes and writes nothing, also after a number that does not read: clicked with the mouse (the focus
// leaves the field for the button), after the field's message was shown, or from the keyboard. The message says
// which field it means.
TEST_F(TunedeckSheet, CancelAfterABadNumberClosesAndTheMessageNamesTheField)
{
    WriteIni("[Settings]\nDefaultRunFeed=10\n");
    ASSERT_TRUE(Start());
    const auto before = IniText();
    // Each function is the step taken between typing the bad number and clicking Cancel. The first
    // does nothing, so the field still has the focus when the mouse goes down on the button.
    const struct {
        const char* how;
        std::function<void(CConfigureSheet&, QLineEdit*)> cancel;
        const char* field;  // the field named by a message shown before Cancel; none: no message
    } cases[] = {
        {"clicked at once", [](CConfigureSheet&, QLineEdit*) {}, nullptr},
        {"after Tab showed the message",
         [](CConfigureSheet&, QLineEdit* edit) { QTest::keyClick(edit, Qt::Key_Tab); }, "Default Run Feedrate"},
        {"after OK showed the message", [](CConfigureSheet& sheet, QLineEdit*) { sheet.accept(); },
         "Default Run Feedrate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto sheet = Sheet();
        sheet->show();
        sheet->activateWindow();
        // The field is checked when it loses the focus, and focus moves as it does for a user only
        // in an active window. Without the wait the steps below could pass without the check ever
        // being tried.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        ASSERT_TRUE(sheet->SetActivePage(1));
        QLineEdit* feed = sheet->GeneralPage()->RunFeedEdit();
        feed->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), feed);
        // The typed keys replace the loaded number instead of being added to it.
        feed->selectAll();
        QTest::keyClicks(feed, "12x");
        const std::size_t boxes = BoxTexts().size();
        c.cancel(*sheet, feed);
        if (c.field) {
            ASSERT_EQ(BoxTexts().size(), boxes + 1);
            EXPECT_NE(BoxTexts().back().find(std::string("\n\nField: ") + c.field), std::string::npos)
                << BoxTexts().back();
        }
        // Counted again after the step, so a message that Tab or OK rightly showed is not held
        // against Cancel.
        const std::size_t shown = BoxTexts().size();
        QPushButton* cancel = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        // A real click rather than a call of reject(), since the press can take the focus from the
        // field and so set off its check before the button acts.
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(BoxTexts().size(), shown) << "a message stood between Cancel and the closing";
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->result(), QDialog::Rejected);
        EXPECT_EQ(IniText(), before);
    }
    // Escape cancels the same way.
    auto sheet = Sheet();
    sheet->show();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    ASSERT_TRUE(sheet->SetActivePage(1));
    sheet->GeneralPage()->LFactorEdit()->setText("x");
    sheet->GeneralPage()->LFactorEdit()->setFocus();
    // Sent to the sheet itself, while the field that does not read has the focus.
    QTest::keyClick(sheet.get(), Qt::Key_Escape);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(IniText(), before);
    // The other number field is named by its own label.
    auto named = Sheet();
    ASSERT_TRUE(named->SetActivePage(1));
    named->GeneralPage()->LFactorEdit()->setText("x");
    // The check runs on OK even though this sheet was never shown and the field never had the
    // focus.
    named->accept();
    ASSERT_FALSE(BoxTexts().empty());
    EXPECT_NE(BoxTexts().back().find("\n\nField: Default L-Factor (Arc Interpolation)"), std::string::npos)
        << BoxTexts().back();
}

// Loads values outside the limits, then presses the two Defaults buttons one after the other and
// saves, so what ends up in the INI is the defaults and not the brought-in values.
TEST_F(TunedeckSheet, SpinRangesAndDefaultsButtons)
{
    WriteIni("[Settings]\nDefaultMachine=0\nDefaultLFactor=3\nDefaultRunFeed=40\nOldController=1\n"
             "[FlowCtl]\nMaxSubs=500\nMaxSubDepth=0\n[Defaults]\nValueDispPrec=9\n");
    auto sheet = Sheet();
    CPropGeneral* general = sheet->GeneralPage();
    struct Range {
        QSpinBox* spin;
        int low, high, loaded;
    };
    // MaxSubs 500 comes down to 100, MaxSubDepth 0 goes up to 1 and ValueDispPrec 9 comes down to
    // 8.
    for (const Range& r : {Range{general->MaxSubsSpin(), 1, 100, 100}, Range{general->MaxSubDepthSpin(), 1, 100, 1},
                           Range{general->PrecisionSpin(), 1, 8, 8}}) {
        EXPECT_EQ(r.spin->minimum(), r.low);
        EXPECT_EQ(r.spin->maximum(), r.high);
        EXPECT_EQ(r.spin->value(), r.loaded);  // an INI value out of range is brought into it
    }
    // isHidden() tells that the group itself was hidden. isVisible() would be false for any widget
    // here, because the sheet is not shown.
    EXPECT_TRUE(sheet->ControlPage()->AtcGroup()->isHidden());

    // Resets its own page only: the controller box on the other page is still unchecked
    // afterwards, until that page's own button is clicked.
    general->DefaultsButton()->click();
    EXPECT_FALSE(general->RunOffline()->isChecked());
    EXPECT_EQ(general->MaxSubsSpin()->value(), 20);
    EXPECT_EQ(general->MaxSubDepthSpin()->value(), 20);
    EXPECT_EQ(general->PrecisionSpin()->value(), 4);
    // Compared as a number, so the count of decimals shown does not matter.
    EXPECT_EQ(general->LFactorEdit()->text().toDouble(), -1.0);
    EXPECT_EQ(general->RunFeedEdit()->text().toDouble(), 10.0);
    EXPECT_FALSE(sheet->ControlPage()->NewControllerBox()->isChecked());
    sheet->ControlPage()->DefaultsButton()->click();
    EXPECT_TRUE(sheet->ControlPage()->NewControllerBox()->isChecked());

    sheet->accept();
    // Both inverted entries again: offline off is stored as 1, and the new controller as
    // OldController=0.
    EXPECT_EQ(IniValue("Settings", "DefaultMachine"), "1");
    EXPECT_EQ(IniValue("Settings", "DefaultLFactor"), "-1");
    EXPECT_EQ(IniValue("Settings", "DefaultRunFeed"), "10");
    EXPECT_EQ(IniValue("Settings", "OldController"), "0");
    EXPECT_EQ(IniValue("FlowCtl", "MaxSubs"), "20");
    EXPECT_EQ(IniValue("FlowCtl", "MaxSubDepth"), "20");
    EXPECT_EQ(IniValue("Defaults", "ValueDispPrec"), "4");
}
