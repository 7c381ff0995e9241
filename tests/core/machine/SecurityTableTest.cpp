/*
 * Exercises a table that maps 16-bit command ids to permission bytes, from building it to storing
 * it in a file. Build places the ids by hashing and denies them all, the setters change
 * permissions and mark the table changed, and IsAllowed looks at a permission only in user mode.
 * Save writes only a changed table and clears the mark, while Load replaces the contents only if
 * the whole file is acceptable. The file tests work in a temporary folder and compare snapshots
 * taken before and after a call, so that a refused build or load can be shown to leave the old
 * table whole.
 */
#include "core/machine/SecurityTable.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/RecordingOperator.h"
#include "platform/Trace.h"

namespace {

namespace fs = std::filesystem;

// Owns a temporary folder for the length of one test and removes it with its contents at the end
// of the scope.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "wkav-security-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // buffer. On failure path_ stays empty.
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        // The empty check keeps a failed creation from reaching remove_all, and the error code
        // overload reports failure without throwing out of the destructor.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes on return, so a Load that follows sees the bytes.
void WriteBytes(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The 21 commands of a typical default list.
const std::vector<std::uint16_t> kDefaultIds = {
    32771, 32772, 32773, 32774, 32775, 32776, 32777, 32778, 32779, 32780, 32781,
    32790, 32791, 32792, 32800, 32801, 57600, 57601, 57603, 57604, 57607,
};

// Holds the parts a file stores. Mode and the changed mark are left out, so tables that differ
// only in those compare equal.
struct Snapshot {
    std::vector<std::uint16_t> ids;
    std::vector<std::uint8_t> permissions;
    std::uint16_t modulus = 0;
    bool operator==(const Snapshot&) const = default;
};

// Reads slot by slot, so two snapshots are equal only if the same ids sit in the same slots, not
// merely if the same ids are present.
Snapshot Take(const SecurityTable& t)
{
    Snapshot s;
    for (int i = 0; i < t.Count(); ++i) {
        s.ids.push_back(t.GetId(i));
        s.permissions.push_back(t.Permission(i));
    }
    s.modulus = t.Modulus();
    return s;
}

TEST(SecurityTable, FreshTableAllowsEverythingAndBuildDeniesAll)
{
    SecurityTable t;
    EXPECT_EQ(t.Mode(), 1);
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.Changed(), 0);
    // Mode 1 is administrator mode, which allows everything; user mode is needed for the results
    // below to say anything about the table.
    t.SetMode(0);
    EXPECT_EQ(t.IsAllowed(32771), 1) << "a table without ids allows every command";
    EXPECT_EQ(t.Lookup(32771), -1);

    ASSERT_EQ(t.Build(kDefaultIds.data(), static_cast<int>(kDefaultIds.size())), 1);
    EXPECT_EQ(t.Count(), 21);
    // The modulus is the largest odd number below the count: 21 is odd, so 21 - 2 = 19.
    EXPECT_EQ(t.Modulus(), 19);
    // A fresh build does not count as a change, so a Save straight after it need not write.
    EXPECT_EQ(t.Changed(), 0);
    for (std::uint16_t id : kDefaultIds) {
        // ASSERT stops the test here, so GetId is not called with the -1 of a missing id.
        ASSERT_GE(t.Lookup(id), 0) << id;
        EXPECT_EQ(t.GetId(t.Lookup(id)), id);
        EXPECT_EQ(t.IsAllowed(id), 0) << id;
    }
    EXPECT_EQ(t.IsAllowed(12345), 1) << "an id outside the table is allowed in user mode too";

    t.SetAll(1);
    EXPECT_EQ(t.Changed(), 1);
    for (std::uint16_t id : kDefaultIds) EXPECT_EQ(t.IsAllowed(id), 1);
}

// An even count gives count - 1 and an odd one count - 2: 8 gives 7, 7 gives 5, and 2 gives 1, the
// smallest usable value.
TEST(SecurityTable, ModulusFollowsCountParity)
{
    const std::vector<std::uint16_t> ids = {1, 2, 3, 4, 5, 6, 7, 8};
    SecurityTable t;
    ASSERT_EQ(t.Build(ids.data(), 8), 1);
    EXPECT_EQ(t.Modulus(), 7);
    ASSERT_EQ(t.Build(ids.data(), 7), 1);
    EXPECT_EQ(t.Modulus(), 5);
    ASSERT_EQ(t.Build(ids.data(), 2), 1);
    EXPECT_EQ(t.Modulus(), 1);
}

TEST(SecurityTable, CollidingIdsTakeTheNextFreeSlotAndAreBothFound)
{
    // Modulus 3 (four ids): 3, 6 and 9 all start at slot 0; 9 wraps past the end of the table.
    const std::vector<std::uint16_t> ids = {2, 3, 6, 9};
    SecurityTable t;
    // 2 % 3 puts the first id in slot 2 and 3 goes to slot 0. 6 finds slot 0 taken and moves to 1;
    // 9 tries 0, 1 and 2 and ends in 3.
    ASSERT_EQ(t.Build(ids.data(), 4), 1);
    ASSERT_EQ(t.Modulus(), 3);
    EXPECT_EQ(t.GetId(0), 3);
    EXPECT_EQ(t.GetId(1), 6);
    EXPECT_EQ(t.GetId(2), 2);
    EXPECT_EQ(t.GetId(3), 9);
    for (std::uint16_t id : ids) EXPECT_EQ(t.GetId(t.Lookup(id)), id);
    // 12 also starts at slot 0 and meets only other ids, so the search must end with -1 in a full
    // table.
    EXPECT_EQ(t.Lookup(12), -1);
}

TEST(SecurityTable, PermissionsMatterOnlyInUserMode)
{
    SecurityTable t;
    ASSERT_EQ(t.Build(kDefaultIds.data(), static_cast<int>(kDefaultIds.size())), 1);
    t.SetAll(1);
    t.SetAllowed(32775, 0);
    t.SetAllowed(40000, 0);  // not in the table: nothing changes
    EXPECT_EQ(t.IsAllowed(40000), 1);

    t.SetMode(1);
    EXPECT_EQ(t.IsAllowed(32775), 1) << "administrator mode allows every command";
    t.SetMode(0);
    EXPECT_EQ(t.IsAllowed(32775), 0);
    EXPECT_EQ(t.IsAllowed(32776), 1);
}

TEST(SecurityTable, BuildRefusesTablesWithoutUsableModulus)
{
    SecurityTable t;
    // Starts from a small valid table, so that a refused build that touched anything would show in
    // the snapshot.
    ASSERT_EQ(t.Build(kDefaultIds.data(), 4), 1);
    const Snapshot before = Take(t);
    std::vector<std::uint16_t> many(256, 0);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint16_t>(i + 1);
    // Counts 0 and 1 would both give a modulus of -1 by the parity rule, and 256 does not fit the
    // single count byte of the file. 255 is the largest count accepted.
    for (int count : {0, 1, 256, -3}) {
        EXPECT_EQ(t.Build(many.data(), count), 0) << count;
        EXPECT_EQ(Take(t), before) << count;
    }
    EXPECT_EQ(t.Build(many.data(), 255), 1);
}

TEST(SecurityTable, CopyFromTakesEverything)
{
    SecurityTable a;
    ASSERT_EQ(a.Build(kDefaultIds.data(), static_cast<int>(kDefaultIds.size())), 1);
    a.SetAll(0);
    a.SetAllowed(32790, 1);
    a.SetMode(0);
    SecurityTable b;
    ASSERT_EQ(b.CopyFrom(a), 1);
    EXPECT_EQ(Take(b), Take(a));
    EXPECT_EQ(b.Mode(), 0);
    // The changed mark set on the source by its setters travels with the copy, as does user mode.
    EXPECT_EQ(b.Changed(), 1);
    b.SetAllowed(32790, 0);
    EXPECT_EQ(a.IsAllowed(32790), 1) << "the copy owns its arrays";
}

TEST(SecurityTable, SaveWritesTheStoredLayout)
{
    ScratchFolder dir;
    // The high and low bytes differ in each id, so the expected bytes show the order: 0x0105 is
    // stored as 05 01.
    const std::vector<std::uint16_t> ids = {0x0105, 0x0207, 0x0309};
    SecurityTable t;
    ASSERT_EQ(t.Build(ids.data(), 3), 1);
    t.SetAllowed(0x0207, 1);
    const fs::path file = SecurityFilePath(dir.path());
    EXPECT_EQ(file.filename(), "Security.dat");
    ASSERT_EQ(t.Save(file), 1);
    EXPECT_EQ(t.Changed(), 0);

    // Modulus 1: every id starts at slot 0 and they fill the slots in the order given.
    const std::string expected = std::string("TVCSECv2\0", 9) + std::string("\x03", 1) +
                                 std::string("\x05\x01\x07\x02\x09\x03", 6) + std::string("\x00\x01\x00", 3) +
                                 std::string("\x01\x00", 2);
    // The order is nine header bytes with the closing zero, one count byte, two bytes for each id,
    // one permission byte for each slot, and the modulus in two bytes, low byte first.
    EXPECT_EQ(ReadBytes(file), expected);
    // 9 + 1 + 2 = 12 fixed bytes, plus three for each id.
    EXPECT_EQ(fs::file_size(file), 12u + 3u * 3u);
}

TEST(SecurityTable, SaveAndLoadRoundTrip)
{
    ScratchFolder dir;
    const fs::path file = SecurityFilePath(dir.path());
    SecurityTable t;
    ASSERT_EQ(t.Build(kDefaultIds.data(), static_cast<int>(kDefaultIds.size())), 1);
    t.SetAll(1);
    t.SetAllowed(32771, 0);
    t.SetAllowed(57607, 0);
    ASSERT_EQ(t.Save(file), 1);
    EXPECT_EQ(fs::file_size(file), 12u + 3u * kDefaultIds.size());

    SecurityTable back;
    // The target differs from the saved table in mode and changed mark, so the checks show that
    // Load leaves the first alone and clears the second.
    back.SetMode(0);
    back.SetAll(1);  // marks it changed: a load clears that
    ASSERT_EQ(back.Load(file), 1);
    EXPECT_EQ(Take(back), Take(t));
    EXPECT_EQ(back.Changed(), 0);
    EXPECT_EQ(back.Mode(), 0) << "the mode is not stored";
    EXPECT_EQ(back.IsAllowed(32771), 0);
    EXPECT_EQ(back.IsAllowed(32772), 1);
}

TEST(SecurityTable, UnchangedTableIsNotRewritten)
{
    ScratchFolder dir;
    const fs::path file = SecurityFilePath(dir.path());
    SecurityTable t;
    ASSERT_EQ(t.Build(kDefaultIds.data(), static_cast<int>(kDefaultIds.size())), 1);
    t.SetAll(1);
    ASSERT_EQ(t.Save(file), 1);

    SecurityTable loaded;
    ASSERT_EQ(loaded.Load(file), 1);
    // The table was just loaded and is unchanged, so Save must return 1 without touching the file.
    WriteBytes(file, "marker");  // any write would replace this
    EXPECT_EQ(loaded.Save(file), 1);
    EXPECT_EQ(ReadBytes(file), "marker");

    // One changed permission is enough for the whole table to be written over the marker.
    loaded.SetAllowed(32771, 0);
    EXPECT_EQ(loaded.Save(file), 1);
    EXPECT_EQ(fs::file_size(file), 12u + 3u * kDefaultIds.size());
}

TEST(SecurityTable, FailedSaveReportsAndStaysChanged)
{
    ScratchFolder dir;
    RecordingOperator op;
    // Catches the message box that a failed save shows, so its text can be checked.
    ScopedOperator use(op);
    SecurityTable t;
    ASSERT_EQ(t.Build(kDefaultIds.data(), static_cast<int>(kDefaultIds.size())), 1);
    t.SetAll(1);
    // The parent folder does not exist, so the file cannot be created.
    const fs::path missingFolder = dir.path() / "missing" / "Security.dat";
    EXPECT_EQ(t.Save(missingFolder), 0);
    EXPECT_EQ(t.Changed(), 1) << "the next save must still write the table";
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_EQ(op.Boxes()[0].text, "Error Saving Security Information");

    EXPECT_EQ(t.Save(SecurityFilePath(dir.path())), 1);
    EXPECT_EQ(t.Changed(), 0);
}

TEST(SecurityTable, MissingFileChangesNothing)
{
    ScratchFolder dir;
    SecurityTable t;
    ASSERT_EQ(t.Build(kDefaultIds.data(), static_cast<int>(kDefaultIds.size())), 1);
    t.SetAll(1);
    EXPECT_EQ(t.Load(SecurityFilePath(dir.path())), 0);
    EXPECT_EQ(t.Changed(), 1);
    EXPECT_EQ(t.Count(), 21);
    // A missing file is not a refused one: the result is 0 in both cases, but no bad copy is made
    // here.
    EXPECT_FALSE(fs::exists(dir.path() / "Security.dat.bad"));
}

TEST(SecurityTable, RefusedFileKeepsOldTableAndIsKeptAsBad)
{
    // A good file of four ids: header, count, ids, permissions, modulus 3.
    SecurityTable source;
    const std::vector<std::uint16_t> ids = {11, 12, 13, 14};
    ASSERT_EQ(source.Build(ids.data(), 4), 1);
    source.SetAll(1);
    ScratchFolder dir;
    const fs::path file = SecurityFilePath(dir.path());
    ASSERT_EQ(source.Save(file), 1);
    const std::string good = ReadBytes(file);
    // 12 + 3 * 4 = 24: header at 0 to 8, count at 9, ids at 10 to 17, permissions at 18 to 21,
    // modulus at 22 and 23.
    ASSERT_EQ(good.size(), 24u);

    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (int i = 0; i < 9; ++i) {
        std::string b = good;
        // Flips one bit, which for a letter changes only its case, so the header has to match
        // exactly, closing zero included.
        b[i] = static_cast<char>(b[i] ^ 0x20);
        cases.push_back({"header byte " + std::to_string(i), b});
    }
    {
        std::string b = good;
        b[9] = 0;
        cases.push_back({"count 0", b});
    }
    // The cuts fall at an empty file, inside the header, before the count, before the ids, one
    // byte short of the ids' end, one permission short, before the modulus and in the middle of
    // it.
    for (std::size_t len : {0u, 5u, 9u, 10u, 17u, 21u, 22u, 23u}) cases.push_back({"cut at " + std::to_string(len), good.substr(0, len)});
    // For four ids the modulus must lie below the count: 0 cannot divide, and 4 and 5 could start
    // a search past the last slot.
    for (int modulus : {0, 4, 5, 0xFF00}) {
        std::string b = good;
        b[22] = static_cast<char>(modulus & 0xFF);
        b[23] = static_cast<char>(modulus >> 8);
        cases.push_back({"modulus " + std::to_string(modulus), b});
    }
    {
        // A count larger than the data that follows.
        std::string b = good;
        // Five ids need 12 + 15 = 27 bytes, but the file has 24.
        b[9] = 5;
        cases.push_back({"count beyond the data", b});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SecurityTable t;
        ASSERT_EQ(t.Build(kDefaultIds.data(), static_cast<int>(kDefaultIds.size())), 1);
        t.SetAll(1);
        // One denied command among allowed ones gives the old table a pattern that a partial load
        // would disturb.
        t.SetAllowed(32780, 0);
        t.SetMode(0);
        const Snapshot before = Take(t);

        auto trace = std::make_shared<plat::RecordingTraceSink>();
        plat::ScopedTraceSink useTrace(trace);
        // Without this, the copy left by the previous case could pass for this one's.
        fs::remove(dir.path() / "Security.dat.bad");
        WriteBytes(file, c.bytes);
        EXPECT_EQ(t.Load(file), 0);
        EXPECT_EQ(Take(t), before);
        EXPECT_EQ(t.IsAllowed(32780), 0);
        EXPECT_EQ(ReadBytes(dir.path() / "Security.dat.bad"), c.bytes);
        EXPECT_TRUE(trace->contains("Security.dat.bad")) << trace->joined();
    }
}

TEST(SecurityTable, BadCopyIsReplacedByTheNextRefusal)
{
    ScratchFolder dir;
    const fs::path file = SecurityFilePath(dir.path());
    const fs::path bad = dir.path() / "Security.dat.bad";
    SecurityTable t;
    WriteBytes(file, "first");
    EXPECT_EQ(t.Load(file), 0);
    // The second refusal meets an existing bad copy and has to replace it, not fail or keep the
    // first.
    WriteBytes(file, "second");
    EXPECT_EQ(t.Load(file), 0);
    EXPECT_EQ(ReadBytes(bad), "second");
    EXPECT_EQ(ReadBytes(file), "second") << "loading never removes the file";
}

}  // namespace
