// The user's guide as a newcomer reads it: the pages on jogging, tool heights, the work zero, the stock, the 3D
// cell, the verification and the tool changer are in the contents and the index; every link of every page leads
// to a page and an anchor that exist; the programs' help folder holds the same pages; and the jogging page tells
// the keys as the jog pad takes them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <cstdlib>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/machine/MachineConfig.h"
#include "dialogs/operating/CDlgJog.h"
#include "dialogs/operating/JogKeys.h"
#include "dialogs/setup/CDlgSpindle.h"
#include "shell/app/CHelpWindow.h"
#include "shell/base/HelpGuide.h"
#include "shell/base/Preferences.h"
#include "tests/support/XDisplayApp.h"

namespace {

namespace fs = std::filesystem;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("help_tests"));

const std::vector<std::string> kNewcomersPages = {"jogging.html", "toolheights.html", "workzero.html",    "stock.html",
                                                  "cell3d.html",  "verification.html", "toolchanger.html"};

const fs::path kSource = fs::path(WKAV_SOURCE_DIR) / "resources/help";
const fs::path kInstalled = fs::path(WKAV_BINARY_DIR) / "apps/help";

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Matches(const std::string& text, const std::regex& pattern)
{
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

std::set<std::string> Pages()
{
    std::set<std::string> pages;
    for (const auto& entry : fs::directory_iterator(kSource))
        if (entry.path().extension() == ".html") pages.insert(entry.path().filename().string());
    return pages;
}

// The page's text as it reads, every run of blanks and line ends one blank.
std::string Flowing(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool blank = std::isspace(static_cast<unsigned char>(c));
        if (!blank || (!out.empty() && out.back() != ' ')) out += blank ? ' ' : c;
    }
    return out;
}

// A control's caption as the guide names it: bold, without its mnemonic.
std::string Bold(QString caption)
{
    return "<b>" + caption.remove('&').toStdString() + "</b>";
}

// The lathes' guide: its own pages and the ones every machine shares, each with the file it is built from.
const fs::path kLatheSource = kSource / "lathe";
const char* const kSharedPages[] = {"editing.html", "workspaces.html", "configuration.html"};
std::map<std::string, fs::path> LathePages()
{
    std::map<std::string, fs::path> pages;
    for (const auto& entry : fs::directory_iterator(kLatheSource))
        if (entry.path().extension() == ".html") pages[entry.path().filename().string()] = entry.path();
    for (const char* shared : kSharedPages) pages[shared] = kSource / shared;
    return pages;
}

// Every link of a guide's pages lands on one of its pages and on an anchor there; its index is in alphabetical order.
void ExpectLinksLand(const std::map<std::string, fs::path>& pages, const fs::path& css)
{
    const std::regex hrefs("href=\"([^\"]+)\""), names("<a name=\"([^\"]+)\"");
    std::map<std::string, std::set<std::string>> anchors;
    for (const auto& [page, path] : pages) {
        const auto found = Matches(Read(path), names);
        anchors[page] = std::set<std::string>(found.begin(), found.end());
    }
    for (const auto& [page, path] : pages) {
        for (const std::string& link : Matches(Read(path), hrefs)) {
            SCOPED_TRACE(page + " -> " + link);
            if (link.rfind("http", 0) == 0) continue;
            const std::size_t hash = link.find('#');
            const std::string target = hash == std::string::npos ? link : link.substr(0, hash);
            if (target.find(".css") != std::string::npos) {
                EXPECT_TRUE(fs::exists(css));
                continue;
            }
            ASSERT_TRUE(anchors.count(target)) << "no page " << target;
            if (hash != std::string::npos) {
                EXPECT_TRUE(anchors[target].count(link.substr(hash + 1)));
            }
        }
    }
    const std::regex subjects("<a href=\"[^\"]+\">([^<]+)</a>");
    std::vector<std::string> listed = Matches(Read(pages.at("keywords.html")), subjects);
    listed.erase(listed.begin());  // the way back to the contents
    for (std::string& subject : listed) {
        for (char& c : subject) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << ::testing::PrintToString(listed);
}

// The pages a newcomer missed: each in the contents and the index.
TEST(HelpPages, TheNewcomersPagesAreInTheContentsAndTheIndex)
{
    const std::string contents = Read(kSource / "index.html"), index = Read(kSource / "keywords.html");
    for (const std::string& page : kNewcomersPages) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(fs::exists(kSource / page));
        const std::string href = "href=\"" + page;
        EXPECT_NE(contents.find(href), std::string::npos);
        EXPECT_NE(index.find(href), std::string::npos);
        const std::string text = Read(kSource / page);
        EXPECT_NE(text.find("<title>"), std::string::npos);
        EXPECT_NE(text.find("<h1>"), std::string::npos);
        EXPECT_NE(text.find("href=\"index.html\""), std::string::npos) << "the way back to the contents";
    }
    // How to put the work zero on the stock is told.
    EXPECT_NE(Read(kSource / "workzero.html").find("Putting the work zero on the stock"), std::string::npos);
}

// Every link of every page leads to a page of the guide, and an anchor to a name on it; the index lists its
// subjects in alphabetical order.
TEST(HelpPages, EveryLinkLandsOnAPageAndAnAnchor)
{
    std::map<std::string, fs::path> mill;
    for (const std::string& page : Pages()) mill[page] = kSource / page;
    {
        SCOPED_TRACE("the mills' guide");
        ExpectLinksLand(mill, kSource / "guide.css");
    }
    SCOPED_TRACE("the lathes' guide");
    ExpectLinksLand(LathePages(), kSource / "guide.css");
}

// The programs open the guide from their own folder: the build tree's copy is the source's.
TEST(HelpPages, TheProgramsFolderHoldsTheSamePages)
{
    for (const std::string& page : Pages()) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(fs::exists(kInstalled / page));
        EXPECT_EQ(Read(kInstalled / page), Read(kSource / page));
    }
}

// Each program opens its own guide for its edition: the Runwell guide holds every page as written, the
// Stillwell guide the same pages without the 3D cell's chapter and without a line that leads to it.
TEST(HelpPages, EachProgramHasAGuidePerEdition)
{
    const struct {
        ProgramId program;
        int edition;
        const char* name;
    } cases[] = {
        {ProgramId::Zormill, 1, "zormill_m_help"},   {ProgramId::Zormill, 0, "zormill_b_help"},
        {ProgramId::Kavmill, 2, "kvm_m_help"},       {ProgramId::Kavmill, 0, "kvm_b_help"},
        {ProgramId::Pelrouter, 1, "tvr_m_help"},     {ProgramId::Pelrouter, 0, "tvr_b_help"},
        {ProgramId::Zorlathe, 1, "zorlathe_m_help"}, {ProgramId::Zorlathe, 0, "zorlathe_b_help"},
        {ProgramId::Kavlathe, 1, "kvl_m_help"},      {ProgramId::Kavlathe, 0, "kvl_b_help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HelpGuideName(c.program, c.edition), c.name);
        const fs::path guide = HelpGuideFolder(kInstalled.parent_path(), c.program, c.edition);
        EXPECT_EQ(guide, kInstalled / c.name);
        const bool lathe = c.program == ProgramId::Zorlathe || c.program == ProgramId::Kavlathe;
        std::map<std::string, fs::path> pages;
        if (lathe) {
            pages = LathePages();
        } else {
            for (const std::string& page : Pages()) pages[page] = kSource / page;
        }
        for (const auto& [page, source] : pages) {
            SCOPED_TRACE(page);
            if (c.edition == 0 && page == "cell3d.html") {
                EXPECT_FALSE(fs::exists(guide / page));
                continue;
            }
            ASSERT_TRUE(fs::exists(guide / page));
            const std::string text = Read(guide / page);
            if (c.edition) {
                EXPECT_EQ(text, Read(source));
                continue;
            }
            EXPECT_EQ(text.find("cell3d.html"), std::string::npos);
            // Only the lines about the 3D cell are gone.
            EXPECT_GT(text.size(), Read(source).size() / 2);
        }
        // A lathe's guide holds no mill page, a mill's no lathe page.
        EXPECT_EQ(fs::exists(guide / "stock.html"), !lathe);
        EXPECT_EQ(fs::exists(guide / "tailstock.html"), lathe);
        if (c.edition == 0) {
            EXPECT_NE(Read(guide / "index.html").find("verification.html"), std::string::npos);
            EXPECT_EQ(Read(guide / "index.html").find("The 3D cell"), std::string::npos);
        }
    }
}

// The lathes' guide tells the lathe: its contents lead to jogging Z and X, homing, the tool library and the
// turret (configure, operate, home, stations), the tool post, the chuck, collet and accessories, the tailstock and
// the carriage running into it, offsets and coordinate systems, the turning verification and every installed lathe
// sample; and none of its own pages tells of the mills' table, vise or tool heights.
TEST(HelpPages, TheLathesGuideTellsTheLathe)
{
    const std::map<std::string, fs::path> pages = LathePages();
    const std::string contents = Read(pages.at("index.html"));
    for (const char* page : {"jogging.html", "homing.html", "tools.html", "workholding.html", "tailstock.html",
                             "offsets.html", "verification.html", "cell3d.html", "samples.html", "windows.html"}) {
        SCOPED_TRACE(page);
        EXPECT_NE(contents.find(std::string("href=\"") + page), std::string::npos) << "in the contents";
        EXPECT_NE(Read(pages.at("keywords.html")).find(std::string("href=\"") + page), std::string::npos) << "in the index";
    }
    // The subjects, each under its heading (an anchor of its page).
    const std::pair<const char*, const char*> subjects[] = {
        {"jogging.html", "pad"},           {"jogging.html", "limits"},       {"homing.html", "wizard"},
        {"homing.html", "kavlathe"},       {"tools.html", "library"},        {"tools.html", "turret"},
        {"tools.html", "configure"},       {"tools.html", "operate"},        {"tools.html", "homing"},
        {"tools.html", "stations"},        {"tools.html", "toolpost"},       {"workholding.html", "airchuck"},
        {"workholding.html", "holders"},   {"workholding.html", "shield"},   {"tailstock.html", "placing"},
        {"tailstock.html", "collision"},   {"offsets.html", "workzero"},     {"offsets.html", "systems"},
        {"offsets.html", "tooloffsets"},   {"offsets.html", "measuring"},    {"verification.html", "settings"},
        {"windows.html", "turretbar"},
        {"windows.html", "verifybar"}};
    for (const auto& [page, name] : subjects)
        EXPECT_NE(Read(pages.at(page)).find(std::string("<a name=\"") + name + "\""), std::string::npos) << page << "#" << name;
    const std::string jogging = Read(pages.at("jogging.html"));
    for (const char* move : {"Z+", "Z&minus;", "X+", "X&minus;"}) EXPECT_NE(jogging.find(move), std::string::npos) << move;
    // Every lathe sample the installation carries.
    const std::string samples = Read(pages.at("samples.html"));
    int found = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(WKAV_SOURCE_DIR) / "resources/samples")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lathe-", 0) != 0 || entry.path().extension() != ".nc") continue;
        ++found;
        EXPECT_NE(samples.find(name), std::string::npos) << name;
    }
    EXPECT_GT(found, 0);
    // The mills' words stay in the mills' guide (the lathe's own stop message for a spindle turned with the air
    // chuck open, which names the vise, quoted as it shows).
    const std::regex millWords("\\b(vise|y axis|y\\+|tool heights?|end mill|clamps|the table)\\b");
    for (const auto& entry : fs::directory_iterator(kLatheSource)) {
        std::string text = Read(entry.path());
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        for (std::size_t at; (at = text.find("the vise must be closed.")) != std::string::npos;) text.erase(at, 24);
        std::smatch found;
        EXPECT_FALSE(std::regex_search(text, found, millWords)) << entry.path().filename().string() << ": " << found.str();
    }
}

// The jogging page's keypad table: each keypad key and its twin on the arrow block are one jog key of the pad,
// and the moves the page names are those that key makes on a new three-axis machine.
TEST(HelpPages, TheJoggingPageTellsTheKeysAsThePadTakesThem)
{
    const std::string page = Read(kSource / "jogging.html");
    const std::map<std::string, int> arrowBlock = {
        {"Home", Qt::Key_Home},   {"Up", Qt::Key_Up},         {"Page Up", Qt::Key_PageUp},
        {"Left", Qt::Key_Left},   {"Clear", Qt::Key_Clear},   {"Right", Qt::Key_Right},
        {"End", Qt::Key_End},     {"Down", Qt::Key_Down},     {"Page Down", Qt::Key_PageDown}};
    std::vector<int> axes, negative;
    for (std::istringstream in(MachineDefaults::kQuadrantAxes); in;)
        if (int v; in >> v) axes.push_back(v);
    for (std::istringstream in(MachineDefaults::kQuadrantNeg); in;)
        if (int v; in >> v) negative.push_back(v);
    ASSERT_GE(axes.size(), 11u);
    ASSERT_GE(negative.size(), 11u);

    const std::regex row("<tr><td><span class=\"key\">([^<]+)</span></td><td>(?:<span class=\"key\">([^<]+)</span>)?"
                         "</td><td>([^<]+)</td></tr>");
    int rows = 0;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it) {
        const std::string keypad = (*it)[1], twin = (*it)[2], moves = (*it)[3];
        SCOPED_TRACE(keypad + " / " + twin + ": " + moves);
        ++rows;
        const int key = keypad == "+" ? Qt::Key_Plus : keypad == "&minus;" ? Qt::Key_Minus : Qt::Key_0 + std::stoi(keypad);
        const JogKey jog = LookupJogKey(key, Qt::KeypadModifier);
        ASSERT_EQ(jog.kind, JogKey::Jog);
        if (!twin.empty()) {
            ASSERT_TRUE(arrowBlock.count(twin));
            const JogKey same = LookupJogKey(arrowBlock.at(twin), Qt::NoModifier);
            EXPECT_EQ(same.kind, JogKey::Jog);
            EXPECT_EQ(same.value, jog.value);
        }
        // The moves named, as the axis mask and the negative-direction bits of the jog code.
        int mask = 0, down = 0;
        const std::regex move("([XYZ])(\\+|&minus;)");
        for (auto m = std::sregex_iterator(moves.begin(), moves.end(), move); m != std::sregex_iterator(); ++m) {
            const int bit = 1 << ((*m)[1].str()[0] - 'X');
            mask |= bit;
            if ((*m)[2] != "+") down |= bit;
        }
        EXPECT_EQ(mask, axes[std::size_t(jog.value)]);
        EXPECT_EQ(down, negative[std::size_t(jog.value)] & mask);
    }
    EXPECT_EQ(rows, 11) << "the nine keypad digits, + and -";
}

// The pages on touching a tool onto the work say what the user meets there. The tool-heights page quotes the jog
// pad's answer to a jog down onto the surface the tool was stopped on, and has the tool raised before a smaller
// step comes closer (a step straight down is refused). The lathes' offsets page has a speed typed into Setup
// Spindle before Spindle On, naming both as the lathe's dialog does: the dialog opens at 0 RPM, and On then turns
// nothing.
TEST(HelpPages, TheTouchPagesSayWhatThePadAndTheSpindleDo)
{
    const std::string heights = Flowing(Read(kSource / "toolheights.html"));
    const std::size_t notice = heights.find(std::string("\"") + CDlgJog::kSurfaceNotice + "\"");
    ASSERT_NE(notice, std::string::npos) << "the pad's words, as it shows them";
    const std::size_t raise = heights.find("raise the tool one step", notice);
    ASSERT_NE(raise, std::string::npos) << "how to come closer after the pad held the tool";
    EXPECT_NE(heights.find("step down again", raise), std::string::npos);

    ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
    CDlgSpindle spindle(nullptr);
    spindle.UseLatheCaptions();
    auto* speed = qobject_cast<QGroupBox*>(
        spindle.findChild<QLineEdit*>(QString::number(CDlgSpindle::kSpeed))->parentWidget());
    ASSERT_NE(speed, nullptr);
    const std::string offsets = Flowing(Read(kLatheSource / "offsets.html"));
    const std::size_t measuring = offsets.find("<a name=\"measuring\">");
    ASSERT_NE(measuring, std::string::npos);
    const std::size_t typed = offsets.find(Bold(speed->title()), measuring);
    auto* switchOn = spindle.findChild<QPushButton*>(QString::number(CDlgSpindle::kOn));
    const std::size_t on = offsets.find(Bold(switchOn->text()), measuring);
    ASSERT_NE(typed, std::string::npos) << Bold(speed->title());
    ASSERT_NE(on, std::string::npos);
    EXPECT_LT(typed, on) << "the speed is set before the spindle is switched on";
    EXPECT_NE(offsets.find("0 RPM", measuring), std::string::npos) << "the page says why";
}

// A newcomer who types into an opened program and sees nothing happen finds why on the editing page (the mills' guide
// and the lathes' share it): programs open locked as the preference's default has it, LOCK shows, and Edit, Lock with
// its key unlocks; the preference that changes it is named as the Preferences dialog names it.
TEST(HelpPages, TheEditingPageSaysProgramsOpenLockedAndHowToUnlock)
{
    ASSERT_NE(Preferences().lockFiles, 0) << "programs open unlocked by default: the page must say so";
    const std::string page = Read(kSource / "editing.html");
    for (const char* words : {"<a name=\"lock\">", "opens locked", "LOCK shows in the status bar",
                              "Edit, <b>Lock</b> (<span class=\"key\">Ctrl+L</span>", "unlocks",
                              "<b>Lock Files When Opened</b>"})
        EXPECT_NE(page.find(words), std::string::npos) << words;
    EXPECT_NE(LathePages().count("editing.html"), 0u) << "the lathes' guide has the page too";
}

// Each of the newcomer's pages as the program's help window shows it, titled by its heading. With
// WKAV_SCREENSHOTS naming a folder, each is written there as help-<page>.png.
TEST(HelpPages, EachNewcomersPageShowsInTheHelpWindow)
{
    ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
    CHelpWindow help(kInstalled, "Runwell for Zormill");
    help.resize(760, 900);
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    for (const std::string& page : kNewcomersPages) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(help.ShowPage(QString::fromStdString(page)));
        QCoreApplication::processEvents();
        EXPECT_EQ(help.CurrentPage().toStdString(), page);
        EXPECT_FALSE(help.Browser()->documentTitle().isEmpty());
        if (folder) {
            QDir().mkpath(folder);
            help.grab().save(QString::fromLocal8Bit(folder) + "/help-" + QString::fromStdString(fs::path(page).stem().string()) +
                             ".png");
        }
    }
}

// The lathe's pages as the Zorlathe's help window shows them, each titled by its heading; with WKAV_SCREENSHOTS
// naming a folder each is written there as help-lathe-<page>.png.
TEST(HelpPages, TheLathesPagesShowInTheHelpWindow)
{
    ASSERT_NE(XDisplayApp::Get(), nullptr) << XDisplayApp::kNoDisplay;
    CHelpWindow help(kInstalled / "zorlathe_m_help", "Runwell for Zorlathe");
    help.resize(760, 900);
    const char* folder = std::getenv("WKAV_SCREENSHOTS");
    for (const char* page :
         {"index.html", "jogging.html", "tools.html", "offsets.html", "tailstock.html", "workholding.html"}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(help.ShowPage(page));
        QCoreApplication::processEvents();
        EXPECT_EQ(help.CurrentPage().toStdString(), page);
        EXPECT_FALSE(help.Browser()->documentTitle().isEmpty());
        if (folder) {
            QDir().mkpath(folder);
            help.grab().save(QString::fromLocal8Bit(folder) + "/help-lathe-" +
                             QString::fromStdString(fs::path(page).stem().string()) + ".png");
        }
    }
}

}  // namespace
