/*
 * Checks how a user's documents and data folders are found, filled from an installation's master
 * copy and refreshed when their time stamp calls for it. The fixture builds a whole installation
 * under a temporary folder and passes the current time in as a number, so each case sets its own
 * clock. Most tests arrange files or stamps, call init, then read the files back along with the
 * result. The remaining ones cover the helpers underneath: reading and writing stamps, copying
 * trees, error texts, and roots taken from the environment.
 */
#include "platform/DataFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Stillwell for ZM-1";

// A missing file reads as an empty string, so comparing with the expected text also proves that
// the file exists.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the parent folders too, so a test can put a file anywhere under the temporary folder in
// one call.
void writeFile(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A user's home with empty roots and an installation: program folder with its stamp and the
// master copy with "Documents" and "AppData".
struct Installation : ::testing::Test {
    void SetUp() override
    {
        char pattern[] = "/tmp/datafolders-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        base = pattern;
        roots.userDocuments = base / "home/Documents";
        roots.userData = base / "home/.local/share";
        roots.commonDocuments = base / "srv";
        roots.commonData = base / "var/lib";
        roots.commonFiles = base / "common";
        program = base / "program";
        // The master copy sits under the common files root by the same company and title folders
        // that the user's trees use, so commonFilesFolder must lead to it.
        master = roots.commonFiles / "Korvanta" / kTitle;
        writeFile(master / "Documents/Samples/FACE.NC", "G0 X0\n");
        writeFile(master / "AppData/stepctl.cod", "codes\n");
        writeFile(master / "AppData/ZORMILL.INI", "[Settings]\n");
        fs::create_directories(program);
        ASSERT_TRUE(plat::writeInstallTime(program, kInstalled));
    }
    // The error_code overloads keep a failed clean-up from throwing. FailuresGiveTheirErrorNumbers
    // also calls this by hand between its cases.
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(base, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base, ec);
    }

    // Built afresh from roots on each call, so a test that changes roots sees the effect in the
    // next docs(), data() or init().
    plat::DataFolders folders() const { return plat::DataFolders(roots); }
    fs::path docs() const { return folders().documentsFolder(kTitle); }
    fs::path data() const { return folders().dataFolder(kTitle); }
    plat::InitResult init(std::int64_t now) const { return folders().initUserDataFolders(kTitle, program, now); }

    // The installation's stamp. kNow is an hour later, which leaves room for user stamps on either
    // side of both times.
    static constexpr std::int64_t kInstalled = 1'700'000'000;
    static constexpr std::int64_t kNow = kInstalled + 3600;
    fs::path base, program, master;
    plat::FolderRoots roots;
};

}  // namespace

TEST_F(Installation, FoldersAreKorvantaAndTitleUnderEachRoot)
{
    const plat::DataFolders f = folders();
    EXPECT_EQ(f.documentsFolder(kTitle), base / "home/Documents/Korvanta" / kTitle);
    EXPECT_EQ(f.dataFolder(kTitle), base / "home/.local/share/Korvanta" / kTitle);
    EXPECT_EQ(f.documentsFolder(kTitle, true), base / "srv/Korvanta" / kTitle);
    EXPECT_EQ(f.dataFolder(kTitle, true), base / "var/lib/Korvanta" / kTitle);
    EXPECT_EQ(f.commonFilesFolder(kTitle), master);
    // Another edition, another title, other folders.
    EXPECT_NE(f.dataFolder("Runwell for ZM-1"), f.dataFolder(kTitle));
    // An unknown root gives empty paths, not the current directory.
    plat::FolderRoots none;
    plat::DataFolders empty(none);
    EXPECT_TRUE(empty.documentsRoot().empty());
    EXPECT_TRUE(empty.dataFolder(kTitle).empty());
    EXPECT_TRUE(empty.commonFilesFolder(kTitle).empty());
}

TEST_F(Installation, FirstStartCopiesBothTreesAndWritesStamp)
{
    const plat::InitResult r = init(kNow);
    // The result is 1 when the trees were copied, 0 when they were up to date and -1 on failure;
    // error holds a number other than 0 only with -1.
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(readFile(docs() / "Samples/FACE.NC"), "G0 X0\n");
    EXPECT_EQ(readFile(data() / "stepctl.cod"), "codes\n");
    EXPECT_EQ(readFile(data() / "ZORMILL.INI"), "[Settings]\n");
    // The user's stamp holds the time of the copy, not the installation's own time.
    EXPECT_EQ(plat::readInstallTime(data()), kNow);
    // The stamp is left read-only, so replacing it later has to cope with that.
    const fs::perms p = fs::status(data() / "Install.dat").permissions();
    EXPECT_EQ(p & fs::perms::owner_write, fs::perms::none);

    // Next start: up to date, and the user's changes stay.
    writeFile(data() / "ZORMILL.INI", "[Settings]\nMine=1\n");
    EXPECT_EQ(init(kNow + 10).result, 0);
    EXPECT_EQ(readFile(data() / "ZORMILL.INI"), "[Settings]\nMine=1\n");
}

TEST_F(Installation, StampDecidesWhenToCopyAgain)
{
    struct Case {
        const char* what;
        std::int64_t userStamp;  // 0: the user's "Install.dat" deleted
        std::int64_t now;
        int result;
        int error;
    };
    // A user stamp from kInstalled up to now means up to date, with kInstalled itself included.
    // One second earlier, or later than now, brings a new copy. An installation stamp later than
    // now is an error instead, and nothing is copied.
    const Case cases[] = {
        {"up to date", kNow - 10, kNow, 0, 0},
        {"stamp equal to the installation", kInstalled, kNow, 0, 0},
        {"stamp deleted", 0, kNow, 1, 0},
        {"stamp older than the installation", kInstalled - 1, kNow, 1, 0},
        {"stamp in the future", kNow + 100, kNow, 1, 0},
        {"installation in the future (clock set back)", kInstalled, kInstalled - 100, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a full first copy in an empty home, so nothing carries over from
        // the case before.
        fs::remove_all(base / "home");
        ASSERT_EQ(init(kNow).result, 1);
        // Removed for every case; the one with userStamp 0 then simply goes without.
        fs::remove(data() / "Install.dat");
        if (c.userStamp != 0) {
            ASSERT_TRUE(plat::writeInstallTime(data(), c.userStamp));
        }
        // Two marks to tell the outcomes apart: this file is also in the master copy, so a new
        // copy overwrites it, while extra.txt is the user's alone.
        writeFile(data() / "ZORMILL.INI", "[Settings]\nMine=1\n");
        writeFile(data() / "extra.txt", "kept\n");

        const plat::InitResult r = init(c.now);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.error, c.error);
        // A copy replaces files of the same name and keeps the others.
        EXPECT_EQ(readFile(data() / "ZORMILL.INI"), c.result == 1 ? "[Settings]\n" : "[Settings]\nMine=1\n");
        EXPECT_EQ(readFile(data() / "extra.txt"), "kept\n");
        // After a copy the stamp is the time given to init; otherwise it is still the one the case
        // wrote.
        EXPECT_EQ(plat::readInstallTime(data()), c.result == 1 ? c.now : c.userStamp);
    }
}

TEST_F(Installation, FailuresGiveTheirErrorNumbers)
{
    struct Case {
        const char* what;
        // Breaks one thing in an installation that is otherwise complete. It takes the fixture as
        // an argument because the table is built before the fixture is set up again for each case.
        std::function<void(Installation&)> arrange;
        int error;
    };
    // Error 1 is for the installation's stamp, 2 for the master copy, 3 for the documents side and
    // 4 for the data side. The blocked folders are made by putting a plain file where a folder has
    // to go, and the blocked file by putting a folder that is not empty in its place.
    const Case cases[] = {
        {"installation stamp missing with user folders present",
         [](Installation& t) {
             // The user's folders must exist before the installation's stamp goes, so a normal
             // first start comes first.
             ASSERT_EQ(t.init(kNow).result, 1);
             fs::remove(t.program / "Install.dat");
         },
         1},
        {"master copy missing", [](Installation& t) { fs::remove_all(t.master); }, 2},
        {"documents root unknown", [](Installation& t) { t.roots.userDocuments.clear(); }, 3},
        {"documents folder cannot be made",
         [](Installation& t) { writeFile(t.roots.userDocuments / "Korvanta", "a file in the way"); }, 3},
        {"data folder cannot be made", [](Installation& t) { writeFile(t.roots.userData / "Korvanta", "in the way"); }, 4},
        {"a data file cannot be copied",
         [](Installation& t) { fs::create_directories(t.data() / "stepctl.cod" / "folder in the way"); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives every case a new installation. SetUp also assigns all the roots again, which
        // undoes the case that clears one.
        TearDown();
        SetUp();
        c.arrange(*this);
        const plat::InitResult r = init(kNow);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.error, c.error);
        // No stamp after a failed copy: the next start tries again.
        if (c.error >= 3) {
            // 0 is what reading gives when there is no stamp. The first case is left out because
            // its own successful start has already written one.
            EXPECT_EQ(plat::readInstallTime(data()), 0);
        }
    }
}

TEST_F(Installation, CommonFoldersMustBothExist)
{
    const plat::DataFolders f = folders();
    EXPECT_FALSE(f.checkCommonDataFolders(kTitle));
    // With only the data folder present the check must still fail; the documents folder completes
    // the pair. The pair belongs to one title, so the other title is still refused.
    fs::create_directories(f.dataFolder(kTitle, true));
    EXPECT_FALSE(f.checkCommonDataFolders(kTitle));
    fs::create_directories(f.documentsFolder(kTitle, true));
    EXPECT_TRUE(f.checkCommonDataFolders(kTitle));
    EXPECT_FALSE(f.checkCommonDataFolders("Runwell for ZM-1"));
}

TEST_F(Installation, InstallTimeReading)
{
    struct Case {
        const char* content;
        std::int64_t expected;
    };
    // Section and key names ignore case, and spaces around them are dropped. Leading digits are
    // enough, so 42abc gives 42, but a number too large for the type gives 0, the same as no
    // stamp. The first key in the first [Time] section counts: 7 wins over 8 and 9, and a first
    // section without the key gives 0 even if a later one has it.
    const Case cases[] = {
        {"[Time]\nlTime=1700000000\nsTime=whatever\n", 1700000000},
        {"[time]\r\n  LTIME = 123 \r\n", 123},
        {"[Time]\nlTime=42abc\n", 42},
        {"[Time]\nlTime=abc\n", 0},
        {"[Time]\nlTime=0\n", 0},
        {"[Time]\nlTime=\n", 0},
        {"[Time]\nlTime=99999999999999999999999\n", 0},
        {"[Other]\nlTime=5\n", 0},
        {"[Time]\nsTime=5\n", 0},
        {"[Time]\nlTime=7\nlTime=8\n[Time]\nlTime=9\n", 7},
        {"[Time]\nx=1\n[Time]\nlTime=9\n", 0},
        {"lTime=5\n", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        writeFile(base / "stamp.dat", c.content);
        EXPECT_EQ(plat::readInstallTime(base, "stamp.dat"), c.expected) << c.content;
    }
    EXPECT_EQ(plat::readInstallTime(base / "nowhere"), 0);
}

TEST_F(Installation, InstallTimeWritingReplacesReadOnlyStamp)
{
    ASSERT_TRUE(plat::writeInstallTime(base, 1000));
    // The first write left a read-only file, so this one succeeds only if that does not stop the
    // replacement.
    ASSERT_TRUE(plat::writeInstallTime(base, 2000));
    EXPECT_EQ(plat::readInstallTime(base), 2000);
    const std::string text = readFile(base / "Install.dat");
    // rfind from position 0 finds only a match at the very start, so this checks the beginning of
    // the file and leaves the readable time after sTime= open.
    EXPECT_EQ(text.rfind("[Time]\nlTime=2000\nsTime=", 0), 0u) << text;
    // A time the C library cannot show.
    ASSERT_TRUE(plat::writeInstallTime(base, 400'000'000'000));
    EXPECT_NE(readFile(base / "Install.dat").find("sTime=Invalid Value\n"), std::string::npos);
    // Writing a stamp does not create its folder; a missing one makes it fail.
    EXPECT_FALSE(plat::writeInstallTime(base / "missing", 1000));
}

TEST(DataFolders, StartupErrorTexts)
{
    EXPECT_EQ(plat::startupErrorText(1),
              "Error #0001. Failure to initialize the application.\nThis is usually caused by installation "
              "problems.\nPlease reinstall the software.");
    // The first 12 characters are enough to show the number padded to four digits.
    EXPECT_EQ(plat::startupErrorText(6).substr(0, 12), "Error #0006.");
}

TEST(DataFolders, RootsFromEnvironment)
{
    char pattern[] = "/tmp/datafolders-env-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path home = pattern;
    const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME"};
    // An optional keeps a variable that was not set apart from one set to an empty string, so that
    // each can be put back as it was.
    std::vector<std::optional<std::string>> saved;
    for (const char* n : names)
        saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
    auto setEnv = [](const char* n, const std::optional<std::string>& v) {
        if (v)
            ::setenv(n, v->c_str(), 1);
        else
            ::unsetenv(n);
    };

    // Two settings files: one where the lookup goes by default under HOME, the other reached only
    // when XDG_CONFIG_HOME names cfg.
    writeFile(home / ".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    writeFile(home / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/abs/docs\"\n");
    struct Case {
        std::optional<std::string> dataHome, documentsDir, configHome;
        fs::path data, documents;
    };
    // An absolute variable wins over the defaults. The relative data path is ignored, giving
    // .local/share under HOME. Without XDG_DOCUMENTS_DIR the settings file decides, with $HOME
    // expanded, so the first case gives Dokumente; with no settings file either, it is Documents.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, home / ".local/share", home / "Dokumente"},
        {"/x/data", "/y/docs", std::nullopt, "/x/data", "/y/docs"},
        {"relative", std::nullopt, (home / "cfg").string(), home / ".local/share", "/abs/docs"},
        {std::nullopt, std::nullopt, (home / "none").string(), home / ".local/share", home / "Documents"},
    };
    ::setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases) {
        setEnv("XDG_DATA_HOME", c.dataHome);
        setEnv("XDG_DOCUMENTS_DIR", c.documentsDir);
        setEnv("XDG_CONFIG_HOME", c.configHome);
        const plat::FolderRoots r = plat::FolderRoots::fromEnvironment("/opt/common");
        EXPECT_EQ(r.userData, c.data);
        EXPECT_EQ(r.userDocuments, c.documents);
        EXPECT_EQ(r.commonFiles, fs::path("/opt/common"));
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so a mismatch still gets as
    // far as restoring the environment.
    for (std::size_t i = 0; i < std::size(names); ++i)
        setEnv(names[i], saved[i]);
    fs::remove_all(home);
}

TEST(DataFolders, ProgramFolderIsTheExecutablesFolder)
{
    const fs::path folder = plat::programFolder();
    ASSERT_FALSE(folder.empty());
    // Holds only while the build puts this test program in tests/platform. equivalent compares the
    // folders themselves, so a path through a symbolic link also passes.
    EXPECT_TRUE(fs::equivalent(folder, fs::path(WKAV_BINARY_DIR) / "tests" / "platform"));
}

TEST_F(Installation, CopyTreeReplacesOrFillsIn)
{
    const fs::path to = base / "target";
    writeFile(to / "stepctl.cod", "user's codes\n");
    writeFile(to / "own.txt", "own\n");
    struct Case {
        bool replace;
        const char* codes;
    };
    // The order matters, as both passes use the same target. The first must leave the user's codes
    // alone yet add the missing ZORMILL.INI; the second then replaces the codes. Neither may touch
    // own.txt, which the source does not have.
    for (const Case c : {Case{false, "user's codes\n"}, Case{true, "codes\n"}}) {
        EXPECT_TRUE(plat::copyFolderTree(master / "AppData", to, c.replace));
        EXPECT_EQ(readFile(to / "stepctl.cod"), c.codes);
        EXPECT_EQ(readFile(to / "ZORMILL.INI"), "[Settings]\n");
        EXPECT_EQ(readFile(to / "own.txt"), "own\n");
    }
    // A source folder that does not exist counts as success with nothing to copy, whereas a source
    // that is a file is a failure.
    EXPECT_TRUE(plat::copyFolderTree(master / "NoSuchFolder", to));
    EXPECT_FALSE(plat::copyFolderTree(master / "AppData/stepctl.cod", to));
}
