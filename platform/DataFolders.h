#pragma once
// The program's folders: the documents folder and the data folder, each "Korvanta/" + the
// program title under a documents root and a data root, and the first-start copy that fills
// the user's folders from the installation's master copy, guarded by the "Install.dat" stamps.
//
// Every path is given explicitly: nothing here reads or changes the current directory.
//
//   plat::DataFolders f(plat::FolderRoots::fromEnvironment("/opt/korvanta/common"));
//   auto r = f.initUserDataFolders("Stillwell for ZM-1", programFolder, std::time(nullptr));
//   if (r.result < 0) show(plat::startupErrorText(r.error));
//   std::filesystem::path ini = f.dataFolder("Stillwell for ZM-1") / "ZORMILL.INI";

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace plat {

// The roots the folders are derived from.
struct FolderRoots {
    std::filesystem::path userDocuments;    // the user's documents folder
    std::filesystem::path userData;         // the user's application-data folder
    std::filesystem::path commonDocuments;  // documents shared by all users
    std::filesystem::path commonData;       // application data shared by all users
    std::filesystem::path commonFiles;      // the installation's master copies ("Korvanta/<name>/Documents", ".../AppData")

    // userData: $XDG_DATA_HOME, else $HOME/.local/share. userDocuments: $XDG_DOCUMENTS_DIR, else
    // the documents entry of the user's user-dirs.dirs, else $HOME/Documents. commonData:
    // /var/lib; commonDocuments: /srv. A root that cannot be found stays empty.
    static FolderRoots fromEnvironment(std::filesystem::path commonFiles);
};

inline constexpr std::string_view kInstallFileName = "Install.dat";
inline constexpr std::string_view kFolderFailureDocuments = "Cannot get Korvanta Folder!";
inline constexpr std::string_view kFolderFailureData = "Cannot get Korvanta Data Folder!";
inline constexpr std::string_view kFolderFailureCommon = "Cannot get Common Files Folder!";
inline constexpr std::string_view kInitSuccessText = "The initialization was finished successfully!";

// "Error #000n. Failure to initialize the application. ..." for the start-up errors 1 to 6.
std::string startupErrorText(int number);

// Outcome of the first-start check: result 1 copied, 0 up to date, -1 failed with the
// start-up error number in error (1 to 5).
struct InitResult {
    int result = 0;
    int error = 0;
};

class DataFolders {
public:
    explicit DataFolders(FolderRoots roots);

    const FolderRoots& roots() const { return roots_; }

    // <documents root>/Korvanta and <data root>/Korvanta; empty when the root is unknown.
    std::filesystem::path documentsRoot(bool allUsers = false) const;
    std::filesystem::path dataRoot(bool allUsers = false) const;
    // The roots + the name (the program title); empty when the root is unknown.
    std::filesystem::path documentsFolder(std::string_view name, bool allUsers = false) const;
    std::filesystem::path dataFolder(std::string_view name, bool allUsers = false) const;
    // <commonFiles>/Korvanta/<name>: the master copy with "Documents" and "AppData".
    std::filesystem::path commonFilesFolder(std::string_view name) const;

    // Makes sure the user's folders of the name are current: when both exist and the user's
    // stamp is neither missing, in the future, nor older than the installation's stamp (in
    // installFolder), nothing happens (0). Otherwise every file of the master copy's
    // "Documents" and "AppData" is copied into the user's folders (created when missing;
    // files of the same name replaced, others kept) and the user's stamp is set to now (1).
    // masterFolder defaults to commonFilesFolder(name). A copy that fails is reported as the
    // failure of its folder and writes no stamp, so the next start copies again.
    InitResult initUserDataFolders(std::string_view name, const std::filesystem::path& installFolder,
                                   std::int64_t now, std::filesystem::path masterFolder = {}) const;

    // True when the all-users data folder and documents folder of the name both exist.
    bool checkCommonDataFolders(std::string_view name) const;

private:
    FolderRoots roots_;
};

// The folder of the running program file (from /proc/self/exe); empty when it cannot be read.
std::filesystem::path programFolder();

// True when the path exists and is a folder.
bool folderExists(const std::filesystem::path& path);

// "lTime" of section "Time" in folder/file: seconds since 1970 (UTC); 0 when the file or key
// is missing, not a number, 0, or not a time the C library can convert to local time.
std::int64_t readInstallTime(const std::filesystem::path& folder, std::string_view file = kInstallFileName);

// Writes "lTime" and "sTime" (the C library's text of the time, or "Invalid Value") and makes
// the file read-only; a read-only file is made writable first. False when it cannot be written.
bool writeInstallTime(const std::filesystem::path& folder, std::int64_t time, std::string_view file = kInstallFileName);

// Copies every file under from into to, creating folders as needed; files of the same name
// are replaced (or, without replaceExisting, left as they are: a development run fills in only
// what is missing), other files in to are kept. A missing from is nothing to copy. False when
// anything could not be copied.
bool copyFolderTree(const std::filesystem::path& from, const std::filesystem::path& to, bool replaceExisting = true);

}  // namespace plat
