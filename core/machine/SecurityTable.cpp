/*
 * Keeps one permission byte per command id in two parallel arrays that share a slot number. Build
 * places the ids by hashing, while Load takes over ids that are already placed; Lookup then walks
 * the same probe path, so it depends on the modulus and count that came with them. Permission
 * checks and single edits go through Lookup. Edits mark the table changed, which Save tests before
 * writing and clears after a successful write. The mode is not part of the file.
 */
#include "core/machine/SecurityTable.h"

#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "core/base/IOperator.h"
#include "platform/AtomicFile.h"
#include "platform/StringTable.h"
#include "platform/Trace.h"

namespace {

// The closing zero belongs to the tag, so the header is 9 bytes and is compared as raw memory, not
// as a string.
constexpr char kHeaderTag[9] = {'T', 'V', 'C', 'S', 'E', 'C', 'v', '2', '\0'};
constexpr std::size_t kHeaderSize = sizeof(kHeaderTag);

void ShowSaveError()
{
    MessageBoxRequest box;
    box.text = plat::StringTable::global().text(kSecuritySaveErrorString, "Error Saving Security Information");
    box.icon = MsgIcon::Warning;
    Operator().MessageBox(box);
}

// Keeps a refused file for a later look: the exit save would otherwise overwrite it.
void KeepRefusedFile(const std::filesystem::path& path, const char* reason)
{
    // The suffix is added to the whole name, so "Security.dat" becomes "Security.dat.bad", and a
    // newer refused file replaces an older copy. The error code form of copy_file reports a failed
    // copy without throwing, so it ends up in the trace.
    std::filesystem::path bad = path;
    bad += kSecurityBadSuffix;
    std::error_code ec;
    std::filesystem::copy_file(path, bad, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        plat::tracef("Security table %s refused (%s); could not keep it as %s: %s\n", path.string().c_str(), reason,
                     bad.string().c_str(), ec.message().c_str());
    } else {
        plat::tracef("Security table %s refused (%s); kept as %s\n", path.string().c_str(), reason,
                     bad.string().c_str());
    }
}

}  // namespace

std::filesystem::path SecurityFilePath(const std::filesystem::path& dataFolder)
{
    return dataFolder / kSecurityFileName;
}

// Leaves count_ and modulus_ alone, which is why Lookup tests ids_ itself and Save compares the
// array sizes with count_.
void SecurityTable::Free()
{
    ids_.clear();
    ids_.shrink_to_fit();
    permissions_.clear();
    permissions_.shrink_to_fit();
}

int SecurityTable::Build(const std::uint16_t* ids, int count)
{
    if (ids == nullptr || count < 2 || count > kMaxCount) return 0;
    Free();
    try {
        ids_.assign(static_cast<std::size_t>(count), 0);
        count_ = count;
        // The largest odd number below count: 4 gives 3, 5 gives 3, 2 gives 1. It is never 0 for
        // an accepted count.
        modulus_ = static_cast<std::uint16_t>((count | 1) - 2);
        for (int i = 0; i < count; ++i) {
            // Id 0 marks a free slot, so the ids passed in must be nonzero. There are as many
            // slots as ids, so the probe always finds room. With count 5 and modulus 3, ids 7 and
            // 10 both start at slot 1, and 10 moves on to slot 2. Wrapping at count rather than at
            // the modulus makes slots 3 and 4 reachable.
            int slot = ids[i] % modulus_;
            while (ids_[slot] != 0) slot = (slot + 1) % count;
            ids_[slot] = ids[i];
        }
        permissions_.assign(static_cast<std::size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        Free();
        count_ = 0;
        modulus_ = 0;
        return 0;
    }
    return 1;
}

void SecurityTable::SetAll(int allowed)
{
    for (auto& p : permissions_) p = allowed != 0 ? 1 : 0;
    changed_ = 1;
}

std::uint16_t SecurityTable::GetId(int slot) const
{
    if (slot < 0 || slot >= static_cast<int>(ids_.size())) return 0;
    return ids_[slot];
}

std::uint8_t SecurityTable::Permission(int slot) const
{
    if (slot < 0 || slot >= static_cast<int>(permissions_.size())) return 0;
    return permissions_[slot];
}

int SecurityTable::Lookup(std::uint16_t id) const
{
    if (ids_.empty() || modulus_ == 0 || count_ <= 0) return -1;
    // A built table has no free slot that could end a search early, so a miss visits every slot.
    // The start lies below the modulus, hence below the count, and the walk is sure to come back
    // to it.
    const int start = id % modulus_;
    int slot = start;
    do {
        if (ids_[slot] == id) return slot;
        slot = (slot + 1) % count_;
    } while (slot != start);
    return -1;
}

int SecurityTable::IsAllowed(std::uint16_t id) const
{
    // The mode is tested before the table, so denials stay stored while it is nonzero and apply
    // again once it returns to 0. A new table starts with mode 1.
    if (mode_ != 0 || ids_.empty()) return 1;
    const int slot = Lookup(id);
    if (slot < 0) return 1;
    return permissions_[slot];
}

void SecurityTable::SetAllowed(std::uint16_t id, int allowed)
{
    const int slot = Lookup(id);
    // An unknown id is ignored and does not mark the table changed.
    if (slot < 0) return;
    permissions_[slot] = static_cast<std::uint8_t>(allowed);
    changed_ = 1;
}

int SecurityTable::CopyFrom(const SecurityTable& other)
{
    if (&other == this) return 1;
    // Both copies are made before either member is touched, so running out of memory here leaves
    // the old table whole.
    try {
        std::vector<std::uint16_t> ids(other.ids_);
        std::vector<std::uint8_t> permissions(other.permissions_);
        ids_ = std::move(ids);
        permissions_ = std::move(permissions);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    modulus_ = other.modulus_;
    count_ = other.count_;
    mode_ = other.mode_;
    changed_ = other.changed_;
    return 1;
}

int SecurityTable::Load(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives 0 without a kept copy or a trace line.
    if (!in) return 0;

    const char* refused = nullptr;
    char header[kHeaderSize] = {};
    in.read(header, kHeaderSize);
    unsigned char countByte = 0;
    if (in.gcount() != static_cast<std::streamsize>(kHeaderSize) || std::memcmp(header, kHeaderTag, kHeaderSize) != 0) {
        refused = "wrong header";
    } else if (!in.read(reinterpret_cast<char*>(&countByte), 1) || countByte == 0) {
        refused = "no count";
    } else {
        // For n = 4 the body is 14 bytes: ids at 0 to 7, permissions at 8 to 11, the modulus at 12
        // and 13.
        const int n = countByte;
        // The body: n ids, n permission bytes, the modulus.
        std::vector<unsigned char> body(static_cast<std::size_t>(3 * n + 2));
        in.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(body.size()));
        if (in.gcount() != static_cast<std::streamsize>(body.size())) {
            refused = "short file";
        } else {
            // Staying below n keeps the first probe inside the arrays. A count of 1 leaves no
            // valid modulus and is therefore refused.
            const std::uint16_t modulus =
                static_cast<std::uint16_t>(body[3 * n] | (body[3 * n + 1] << 8));
            // A modulus of 0 would divide by zero on every lookup.
            if (modulus == 0 || modulus >= n) {
                refused = "bad modulus";
            } else {
                try {
                    std::vector<std::uint16_t> ids(static_cast<std::size_t>(n));
                    for (int i = 0; i < n; ++i)
                        ids[i] = static_cast<std::uint16_t>(body[2 * i] | (body[2 * i + 1] << 8));
                    std::vector<std::uint8_t> permissions(body.begin() + 2 * n, body.begin() + 3 * n);
                    ids_ = std::move(ids);
                    permissions_ = std::move(permissions);
                    count_ = n;
                    modulus_ = modulus;
                } catch (const std::bad_alloc&) {
                    refused = "out of memory";
                }
            }
        }
    }
    in.close();
    changed_ = 0;
    if (refused != nullptr) {
        KeepRefusedFile(path, refused);
        return 0;
    }
    return 1;
}

int SecurityTable::Save(const std::filesystem::path& path)
{
    if (changed_ == 0) return 1;
    // A table the file cannot describe (never built, or built too large) is not written over a good file.
    if (count_ < 1 || count_ > kMaxCount || ids_.size() != static_cast<std::size_t>(count_) ||
        permissions_.size() != static_cast<std::size_t>(count_)) {
        ShowSaveError();
        return 0;
    }
    std::string bytes;
    bytes.reserve(12 + 3 * static_cast<std::size_t>(count_));
    bytes.append(kHeaderTag, kHeaderSize);
    bytes.push_back(static_cast<char>(count_));
    for (std::uint16_t id : ids_) {
        // Low byte first, whatever the machine's own byte order: id 0x1234 is written as 0x34,
        // 0x12.
        bytes.push_back(static_cast<char>(id & 0xFF));
        bytes.push_back(static_cast<char>(id >> 8));
    }
    for (std::uint8_t p : permissions_) bytes.push_back(static_cast<char>(p));
    bytes.push_back(static_cast<char>(modulus_ & 0xFF));
    bytes.push_back(static_cast<char>(modulus_ >> 8));

    if (!plat::AtomicFile::Write(path, bytes)) {
        ShowSaveError();
        return 0;
    }
    // Cleared only after the write succeeded, so a later save tries again after a failure.
    changed_ = 0;
    return 1;
}
