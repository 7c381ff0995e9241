/*
 * Works out per-user and shared folders from environment variables and fixed roots, and fills the
 * user's pair from a master copy when the time stamps call for it. Roots are resolved once, in
 * FolderRoots::fromEnvironment, and DataFolders then only joins paths below them. An unresolved
 * root travels as an empty path through each join, so the start-up check ends in an error number
 * instead of touching a relative path. The stamp helpers read and write a small INI file, and the
 * user's stamp is written last, after both trees have been copied.
 */
#include "platform/DataFolders.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace plat {

namespace {

constexpr std::string_view kKorvanta = "Korvanta";

// A relative value is treated like an unset one, so a path built from the result never depends on
// the current directory.
std::string envPath(const char* name)
{
    const char* v = std::getenv(name);
    return v && v[0] == '/' ? std::string(v) : std::string();
}

fs::path homeFolder()
{
    if (std::string home = envPath("HOME"); !home.empty())
        return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    // The strings in pw point into buf, so the returned path has to be built from pw_dir before
    // this function ends.
    char buf[4096];
    if (::getpwuid_r(::getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// The documents entry of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
fs::path documentsFromUserDirs(const fs::path& configHome, const fs::path& home)
{
    std::ifstream in(configHome / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        // The first line that starts with the key decides the result, and later ones are not read.
        // The key includes the equals sign, so a line with a blank before the sign does not match.
        if (i == std::string::npos || line.compare(i, key.size(), key) != 0)
            continue;
        std::string value = line.substr(i + key.size());
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty())
                return {};
            // Dropping the five characters of $HOME keeps the slash: with home /home/ann,
            // "$HOME/Documents" becomes /home/ann/Documents.
            return home.string() + value.substr(5);
        }
        if (!value.empty() && value[0] == '/')
            return value;
        // A relative or empty value counts as no entry, which sends fromEnvironment to its
        // Documents fallback.
        return {};
    }
    return {};
}

std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The carriage return is cut as well, because the file is read in binary mode and lines ending
    // in CR LF would otherwise keep it in their value.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The first value of key in the first section of that name, both matched ignoring case.
bool readIniValue(const fs::path& file, std::string_view section, std::string_view key, std::string& value)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    const std::string wantSection = lower(section);
    const std::string wantKey = lower(key);
    bool inSection = false;
    bool sectionSeen = false;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view l = trim(line);
        if (!l.empty() && l.front() == '[') {
            const std::size_t close = l.find(']');
            // A header without a closing bracket is skipped and does not end the current section.
            if (close == std::string_view::npos)
                continue;
            if (sectionSeen && inSection)
                return false;  // only the first section of the name counts
            // For "[Time]" the bracket is found at 5, so the four characters from index 1 give
            // "Time".
            inSection = lower(trim(l.substr(1, close - 1))) == wantSection;
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection)
            continue;
        const std::size_t eq = l.find('=');
        if (eq == std::string_view::npos || lower(trim(l.substr(0, eq))) != wantKey)
            continue;
        value = std::string(trim(l.substr(eq + 1)));
        return true;
    }
    return false;
}

// The C library's text form of the time without its newline ("Mon Dec 14 05:30:22 2026"), in
// English whatever the locale.
std::string timeText(std::int64_t time)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    // The range checks on weekday and month protect the two table lookups below. tm_year counts
    // from 1900, so 2026 is stored as 126.
    if (time < 0 || !::localtime_r(&t, &tm) || tm.tm_year + 1900 > 9999 || tm.tm_wday < 0 || tm.tm_wday > 6 ||
        tm.tm_mon < 0 || tm.tm_mon > 11)
        return "Invalid Value";
    char buf[64];
    // The day is padded to width three and supplies its own separating blank: day 4 prints as "Dec
    // 4", day 14 as "Dec 14".
    std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", days[tm.tm_wday], months[tm.tm_mon], tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
    return buf;
}

bool ensureFolder(const fs::path& folder)
{
    if (folder.empty())
        return false;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The error code of the creation is ignored because this check decides: a folder that was
    // already there is as good as a new one.
    return folderExists(folder);
}

}  // namespace

FolderRoots FolderRoots::fromEnvironment(fs::path commonFiles)
{
    FolderRoots r;
    const fs::path home = homeFolder();
    if (std::string v = envPath("XDG_DATA_HOME"); !v.empty())
        r.userData = v;
    else if (!home.empty())
        r.userData = home / ".local" / "share";

    if (std::string v = envPath("XDG_DOCUMENTS_DIR"); !v.empty()) {
        r.userDocuments = v;
    } else {
        fs::path configHome = envPath("XDG_CONFIG_HOME");
        if (configHome.empty() && !home.empty())
            configHome = home / ".config";
        if (!configHome.empty())
            r.userDocuments = documentsFromUserDirs(configHome, home);
        // Reached with an empty path when there is no user-dirs.dirs, no usable entry in it, or no
        // configuration folder to look in.
        if (r.userDocuments.empty() && !home.empty())
            r.userDocuments = home / "Documents";
    }
    r.commonData = "/var/lib";
    r.commonDocuments = "/srv";
    r.commonFiles = std::move(commonFiles);
    return r;
}

std::string startupErrorText(int number)
{
    char head[32];
    // Pads to four digits, so 3 gives "Error #0003".
    std::snprintf(head, sizeof head, "Error #%04d", number);
    return std::string(head) +
           ". Failure to initialize the application.\nThis is usually caused by installation problems.\n"
           "Please reinstall the software.";
}

DataFolders::DataFolders(FolderRoots roots) : roots_(std::move(roots)) {}

fs::path DataFolders::documentsRoot(bool allUsers) const
{
    const fs::path& base = allUsers ? roots_.commonDocuments : roots_.userDocuments;
    // The empty check comes first because joining a name to an empty base would give a relative
    // path, not an empty one.
    return base.empty() ? fs::path() : base / kKorvanta;
}

fs::path DataFolders::dataRoot(bool allUsers) const
{
    const fs::path& base = allUsers ? roots_.commonData : roots_.userData;
    return base.empty() ? fs::path() : base / kKorvanta;
}

fs::path DataFolders::documentsFolder(std::string_view name, bool allUsers) const
{
    fs::path root = documentsRoot(allUsers);
    return root.empty() ? root : root / name;
}

fs::path DataFolders::dataFolder(std::string_view name, bool allUsers) const
{
    fs::path root = dataRoot(allUsers);
    return root.empty() ? root : root / name;
}

fs::path DataFolders::commonFilesFolder(std::string_view name) const
{
    return roots_.commonFiles.empty() ? fs::path() : roots_.commonFiles / kKorvanta / name;
}

InitResult DataFolders::initUserDataFolders(std::string_view name, const fs::path& installFolder, std::int64_t now,
                                            fs::path masterFolder) const
{
    const fs::path docs = documentsFolder(name);
    const fs::path data = dataFolder(name);
    // The installation's stamp is consulted only when both folders exist. On a first start one is
    // missing, so error 1 cannot occur and the copy begins directly.
    if (folderExists(docs) && folderExists(data)) {
        const std::int64_t installed = readInstallTime(installFolder);
        if (installed == 0 || installed > now)
            return {-1, 1};
        const std::int64_t user = readInstallTime(data);
        // With now at 2000 and an installation stamp of 1000, a user stamp of 1000 or 1500 is
        // current, while 900, 2500 or a missing one (0) leads to a fresh copy.
        if (user != 0 && user <= now && user >= installed)
            return {0, 0};
    }
    if (masterFolder.empty())
        masterFolder = commonFilesFolder(name);
    if (masterFolder.empty() || !folderExists(masterFolder))
        return {-1, 2};
    // A master copy without a "Documents" folder is no failure, since copyFolderTree has nothing
    // to do then; the user's folder is still created. The same holds for "AppData" below.
    if (!ensureFolder(docs) || !copyFolderTree(masterFolder / "Documents", docs))
        return {-1, 3};
    if (!ensureFolder(data) || !copyFolderTree(masterFolder / "AppData", data))
        return {-1, 4};
    // Must stay after both copies: a stamp written earlier would make a half-filled folder pass as
    // current at the next start.
    if (!writeInstallTime(data, now))
        return {-1, 5};
    return {1, 0};
}

bool DataFolders::checkCommonDataFolders(std::string_view name) const
{
    const fs::path data = dataFolder(name, true);
    const fs::path docs = documentsFolder(name, true);
    return !data.empty() && !docs.empty() && folderExists(data) && folderExists(docs);
}

fs::path programFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

bool folderExists(const fs::path& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::int64_t readInstallTime(const fs::path& folder, std::string_view file)
{
    std::string value;
    if (!readIniValue(folder / file, "Time", "lTime", value))
        return 0;
    // Read as "%ld": leading blanks, a sign, decimal digits; anything else ends the number.
    const char* p = value.c_str();
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old ERANGE would otherwise be taken for an
    // overflow of this number.
    errno = 0;
    const long long t = std::strtoll(p, &end, 10);
    // end equals p when no digits were found. Text after the digits is accepted, so "12abc" reads
    // as 12.
    if (end == p || errno == ERANGE || t == 0)
        return 0;
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (!::localtime_r(&tt, &tm))
        return 0;
    return t;
}

bool writeInstallTime(const fs::path& folder, std::int64_t time, std::string_view file)
{
    const fs::path path = folder / file;
    std::error_code ec;
    if (fs::exists(path, ec)) {
        // Our own stamp is kept read-only: allow ourselves to replace it.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    // The temporary file lies in the same folder, so the rename stays within one file system and
    // readers of path see either the old stamp or the new one.
    const fs::path tmp = folder / (std::string(file) + ".tmp");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << "[Time]\n"
            << "lTime=" << time << "\n"
            << "sTime=" << timeText(time) << "\n";
        // Flushing before the test brings out write errors, such as a full disk, that buffered
        // output would still hide. The block's end then closes the stream before the rename.
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    // Comes after the rename, when the new stamp is already in place; an error here does not
    // change the result.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace, ec);
    return true;
}

bool copyFolderTree(const fs::path& from, const fs::path& to, bool replaceExisting)
{
    std::error_code ec;
    if (!fs::exists(from, ec))
        return !ec;  // nothing to copy
    if (!fs::is_directory(from, ec))
        return false;
    // create_directories returns false without an error for a folder that already exists, so both
    // conditions are needed to detect a failure.
    if (!fs::create_directories(to, ec) && ec)
        return false;
    // Failing to create a folder or copy a file only clears this flag, and the walk goes on to
    // copy what it can. Errors of the walk itself end the copy.
    bool ok = true;
    fs::recursive_directory_iterator it(from, fs::directory_options::none, ec);
    if (ec)
        return false;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            return false;
        // Rebuilds the entry's place below to: from/a/b.txt becomes to/a/b.txt. The iterator
        // yields a folder before its content, so the target folder is made before its files
        // arrive.
        const fs::path target = to / fs::relative(it->path(), from, ec);
        if (ec)
            return false;
        if (it->is_directory(ec)) {
            fs::create_directories(target, ec);
            if (ec && !fs::is_directory(target))
                ok = false;
        } else if (it->is_regular_file(ec)) {
            const auto how = replaceExisting ? fs::copy_options::overwrite_existing : fs::copy_options::skip_existing;
            fs::copy_file(it->path(), target, how, ec);
            if (ec)
                ok = false;
        }
        ec.clear();
    }
    // A failed increment turns the iterator into the end iterator and leaves the loop with ec set,
    // so ec has to be tested here too.
    return ok && !ec;
}

}  // namespace plat
