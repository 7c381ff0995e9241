#pragma once
// The administrator's password of the user lock, kept in the program INI, [Security] "Pwd", never as its text:
// a salted slow hash (PBKDF2 with HMAC-SHA-256), written as
//   pbkdf2-sha256$<iterations>$<salt, 32 hex digits>$<hash, 64 hex digits>
// Typed passwords are compared with it in constant time. A value in any other form is a clear text left by an
// older program: it is accepted as the password and replaced by its hash the first time it is read. With no
// value at all the password is the empty text.
//
//   if (AdminPasswordMatches(profile, typed)) security.SetMode(1);
//   StoreAdminPassword(profile, newText);

#include <string>
#include <string_view>

class AppProfile;

inline constexpr char kPasswordSection[] = "Security";
inline constexpr char kPasswordKey[] = "Pwd";
// The passwords the dialogs take are at most this long; a stored hash is always longer.
inline constexpr std::size_t kMaxPasswordLength = 32;

// A new hash of the text with a fresh random salt; empty when no random salt could be had.
std::string HashAdminPassword(std::string_view password);
// True when the stored value is a hash (its scheme's name and "$"), not an older clear text.
bool IsAdminPasswordHash(std::string_view stored);
// Whether the typed text is the password the stored value stands for: a hash, an older clear text, or nothing
// (the empty text). A damaged hash (its fields unreadable, its iteration count out of bounds) matches nothing.
bool AdminPasswordMatchesStored(std::string_view password, std::string_view stored);

// The stored value of the program INI, a clear text first replaced there by its hash.
std::string ReadAdminPassword(AppProfile& profile);
bool AdminPasswordMatches(AppProfile& profile, std::string_view password);
// Stores the hash of the new password; false when it could not be made or written.
bool StoreAdminPassword(AppProfile& profile, std::string_view password);
