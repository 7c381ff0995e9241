// The user's guide as a newcomer reads it: the pages on jogging, tool heights, the work zero, the stock, the 3D
// cell and the verification are in the contents and the index; every link of every page leads to a page and an
// anchor that exist; the programs' help folder holds the same pages; and the jogging page tells the keys as the
// jog pad takes them.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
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
#include "dialogs/operating/JogKeys.h"
#include "shell/app/CHelpWindow.h"
#include "shell/base/HelpGuide.h"
#include "tests/support/XDisplayApp.h"

namespace {

namespace fs = std::filesystem;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new XDisplayApp("help_tests"));

const std::vector<std::string> kNewcomersPages = {"jogging.html", "toolheights.html", "workzero.html",
                                                  "stock.html",   "cell3d.html",      "verification.html"};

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
    const std::regex hrefs("href=\"([^\"]+)\""), names("<a name=\"([^\"]+)\"");
    std::map<std::string, std::set<std::string>> anchors;
    for (const std::string& page : Pages()) {
        const auto found = Matches(Read(kSource / page), names);
        anchors[page] = std::set<std::string>(found.begin(), found.end());
    }
    for (const std::string& page : Pages()) {
        for (const std::string& link : Matches(Read(kSource / page), hrefs)) {
            SCOPED_TRACE(page + " -> " + link);
            if (link.rfind("http", 0) == 0) continue;
            const std::size_t hash = link.find('#');
            const std::string target = hash == std::string::npos ? link : link.substr(0, hash);
            if (target.find(".css") != std::string::npos) {
                EXPECT_TRUE(fs::exists(kSource / target));
                continue;
            }
            ASSERT_TRUE(anchors.count(target)) << "no page " << target;
            if (hash != std::string::npos) {
                EXPECT_TRUE(anchors[target].count(link.substr(hash + 1)));
            }
        }
    }
    const std::regex subjects("<a href=\"[^\"]+\">([^<]+)</a>");
    std::vector<std::string> listed = Matches(Read(kSource / "keywords.html"), subjects);
    listed.erase(listed.begin());  // the way back to the contents
    for (std::string& s : listed) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end())) << ::testing::PrintToString(listed);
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
        for (const std::string& page : Pages()) {
            SCOPED_TRACE(page);
            if (c.edition == 0 && page == "cell3d.html") {
                EXPECT_FALSE(fs::exists(guide / page));
                continue;
            }
            ASSERT_TRUE(fs::exists(guide / page));
            const std::string text = Read(guide / page);
            if (c.edition) {
                EXPECT_EQ(text, Read(kSource / page));
                continue;
            }
            EXPECT_EQ(text.find("cell3d.html"), std::string::npos);
            // Only the lines about the 3D cell are gone.
            EXPECT_GT(text.size(), Read(kSource / page).size() / 2);
        }
        if (c.edition == 0) {
            EXPECT_NE(Read(guide / "index.html").find("verification.html"), std::string::npos);
            EXPECT_EQ(Read(guide / "index.html").find("The 3D cell"), std::string::npos);
        }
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

}  // namespace
