/*
 * Makes, checks and stores the administrator password as a salted PBKDF2 text. HashAdminPassword
 * builds the text, Parse takes it apart again, and AdminPasswordMatchesStored derives a second
 * hash from the typed password with the stored salt and count, then compares the two.
 * ReadAdminPassword stands in front of every check made through a profile, and there a clear text
 * is turned into a hash.
 */
#include "core/machine/AdminPassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <vector>

#include "core/base/AppProfile.h"

namespace {

constexpr std::string_view kScheme = "pbkdf2-sha256";
// Used for new hashes only. A check takes the count from the stored text, so changing this number
// leaves existing hashes usable.
constexpr int kIterations = 600000;
// A stored count beyond these bounds is no hash of ours: a damaged value must not hang the password check.
constexpr long kMinIterations = 1000;
// Also keeps the count within an int, which Derive casts it to.
constexpr long kMaxIterations = 10000000;
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string Hex(const unsigned char* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        // High half first: the byte 0x3f becomes "3f", the order FromHex reads.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    return text;
}

bool FromHex(std::string_view text, std::vector<unsigned char>& out)
{
    if (text.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // Both digits must be used up: "3g" yields 3 but stops one character early, so it is
        // refused.
        if (error != std::errc() || end != text.data() + i + 2) return false;
        out.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

struct HashRecord {
    long iterations = 0;
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
};

bool Parse(std::string_view stored, HashRecord& record)
{
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The first three fields end at a "$" and the fourth takes all that is left. A surplus "$"
        // therefore lands in the hash field, where FromHex refuses it.
        const std::size_t end = i + 1 < parts.size() ? stored.find('$') : stored.size();
        if (end == std::string_view::npos) return false;
        parts[i] = stored.substr(0, end);
        stored.remove_prefix(i + 1 < parts.size() ? end + 1 : end);
    }
    if (parts[0] != kScheme) return false;
    const auto [end, error] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), record.iterations);
    if (error != std::errc() || end != parts[1].data() + parts[1].size()) return false;
    if (record.iterations < kMinIterations || record.iterations > kMaxIterations) return false;
    // The exact sizes matter: the caller compares kHashBytes bytes of record.hash without looking
    // at its length again.
    return FromHex(parts[2], record.salt) && record.salt.size() == kSaltBytes && FromHex(parts[3], record.hash) &&
           record.hash.size() == kHashBytes;
}

bool Derive(std::string_view password, const unsigned char* salt, std::size_t saltSize, long iterations,
            unsigned char* out, std::size_t outSize)
{
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(saltSize),
                             static_cast<int>(iterations), EVP_sha256(), static_cast<int>(outSize), out) == 1;
}

// Two texts compared in constant time (through their digests, so their lengths do not show either).
bool SameText(std::string_view a, std::string_view b)
{
    // Both digests have the same length whatever the texts' lengths, so the comparison runs over
    // equally many bytes. A failed digest counts as no match.
    std::array<unsigned char, EVP_MAX_MD_SIZE> da{}, db{};
    unsigned int na = 0, nb = 0;
    if (EVP_Digest(a.data(), a.size(), da.data(), &na, EVP_sha256(), nullptr) != 1) return false;
    if (EVP_Digest(b.data(), b.size(), db.data(), &nb, EVP_sha256(), nullptr) != 1) return false;
    return na == nb && CRYPTO_memcmp(da.data(), db.data(), na) == 0;
}

}  // namespace

std::string HashAdminPassword(std::string_view password)
{
    std::array<unsigned char, kSaltBytes> salt{};
    std::array<unsigned char, kHashBytes> hash{};
    // Every hash gets its own salt, so hashing one password twice gives two different texts; they
    // cannot be compared as strings. The result has 13 + 1 + 6 + 1 + 32 + 1 + 64 = 118 characters.
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
    if (!Derive(password, salt.data(), salt.size(), kIterations, hash.data(), hash.size())) return {};
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + Hex(salt.data(), salt.size()) + "$" +
           Hex(hash.data(), hash.size());
}

bool IsAdminPasswordHash(std::string_view stored)
{
    return stored.substr(0, kScheme.size() + 1) == std::string(kScheme) + "$";
}

bool AdminPasswordMatchesStored(std::string_view password, std::string_view stored)
{
    if (!IsAdminPasswordHash(stored)) return SameText(password, stored);
    // A damaged hash matches nothing (taken as a clear text it would become a password nobody knows anyway).
    HashRecord record;
    if (!Parse(stored, record)) return false;
    std::array<unsigned char, kHashBytes> hash{};
    if (!Derive(password, record.salt.data(), record.salt.size(), record.iterations, hash.data(), hash.size()))
        return false;
    return CRYPTO_memcmp(hash.data(), record.hash.data(), hash.size()) == 0;
}

std::string ReadAdminPassword(AppProfile& profile)
{
    std::string stored = profile.GetProfileString(kPasswordSection, kPasswordKey, "");
    if (stored.empty() || IsAdminPasswordHash(stored)) return stored;
    // An older clear text: from now on only its hash is kept.
    std::string hash = HashAdminPassword(stored);
    // If hashing or writing fails, the clear text is returned and still works as the password; the
    // next read tries the replacement again.
    if (!hash.empty() && profile.WriteProfileString(kPasswordSection, kPasswordKey, hash)) stored = std::move(hash);
    return stored;
}

bool AdminPasswordMatches(AppProfile& profile, std::string_view password)
{
    return AdminPasswordMatchesStored(password, ReadAdminPassword(profile));
}

bool StoreAdminPassword(AppProfile& profile, std::string_view password)
{
    const std::string hash = HashAdminPassword(password);
    // An empty hash means failure and is not written, so the earlier password stays in force. An
    // empty password still gets a full hash.
    return !hash.empty() && profile.WriteProfileString(kPasswordSection, kPasswordKey, hash);
}
