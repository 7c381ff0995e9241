#include "tests/simhost/HostFolder.h"

#include "tests/support/DisplayHold.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kClosingLine = "TRANSCRIPT END";
const std::string kClosingReply = "LINEMSG Cannot process: " + kClosingLine;

// Each folder holds a lock on its file ".owner" for as long as its test process lives. Other test processes
// (of this tree or another, which may not see this one's process numbers) find the lock free only when the
// owner has ended without removing its folder (killed at its time-out, crashed), and remove such folders.
constexpr const char* kOwnerFile = ".owner";

void RemoveOrphanedFolders(const std::string& name)
{
    const std::string prefix = "wkav-" + name + "-";
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", ec)) {
        if (!entry.path().filename().string().starts_with(prefix)) continue;
        const int owner = ::open((entry.path() / kOwnerFile).c_str(), O_RDONLY | O_CLOEXEC);
        if (owner < 0) continue;
        const bool orphaned = ::flock(owner, LOCK_EX | LOCK_NB) == 0;
        if (orphaned) {
            std::error_code removed;
            fs::remove_all(entry.path(), removed);
        }
        ::close(owner);
    }
}

// The lock is taken on a file of another name and only then given the name others look for, so that no one
// finds the file before it is locked.
int LockFolder(const fs::path& dir)
{
    const fs::path taking = dir / ".owner-taking";
    const int fd = ::open(taking.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(taking.c_str(), (dir / kOwnerFile).c_str()) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

HostFolder::HostFolder(const std::string& name)
{
    RemoveOrphanedFolders(name);
    std::string pattern = "/tmp/wkav-" + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    dir = pattern;
    ownerLock_ = LockFolder(dir);
    fs::create_directories(dir / "home");
    environment = {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "home").string()};
    // Without a display (outside xvfb-run) the host still runs, drawing offscreen. With one, this process holds a
    // connection while its hosts run: the server does not reset under them as they connect.
    if (!std::getenv("DISPLAY") || !HoldDisplay()) environment.push_back("QT_QPA_PLATFORM=offscreen");
    log = (dir / "host.log").string();
}

HostFolder::~HostFolder()
{
    if (farEnd_ >= 0) ::close(farEnd_);
    cable_.reset();
    // Every program that wrote into the folder has ended by now (their destructors wait), so a failed removal is
    // tried again rather than left behind.
    std::error_code ec;
    for (int attempt = 0; attempt < 3 && Made() && fs::exists(dir, ec); ++attempt) fs::remove_all(dir, ec);
    if (ownerLock_ >= 0) ::close(ownerLock_);
}

void HostFolder::InstallHost()
{
    fs::copy_file(WKAV_SIMHOST, HostPath(), fs::copy_options::overwrite_existing);
    if (!fs::exists(dir / "RESOURCE"))
        fs::create_directory_symlink(fs::path(WKAV_SIMHOST).parent_path() / "RESOURCE", dir / "RESOURCE");
}

std::string HostFolder::CopyCell(const std::string& name)
{
    fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells" / name, dir / name,
                  fs::copy_options::overwrite_existing);
    return (dir / name).string();
}

bool HostFolder::ConnectSerialLine()
{
    std::ofstream(dir / "WYSER.INI") << "[LineSetting]\nPort=1\nBaudRate=9600\nDataBits=8\nStopBits=1\nParity=None\n"
                                        "FlowControl=None\n[General]\nProtocol=YES\n";
    const std::string line = (dir / "com1").string();
    cable_ = std::make_unique<SerialCable>(line, (dir / "peer").string());
    if (!cable_->ready()) return false;
    environment.push_back("WKAV_COM1=" + line);
    return true;
}

int HostFolder::OpenFarEnd()
{
    if (farEnd_ < 0) farEnd_ = ::open((dir / "peer").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    return farEnd_;
}

std::vector<std::string> HostFolder::Replies() const
{
    return HostReplyLines(ReadText(log));
}

bool HostFolder::WaitForReplies(std::size_t count, int seconds) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Replies().size() < count) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool HostFolder::SendClosingLine(int seconds)
{
    return SendOverCable(OpenFarEnd(), kClosingLine + "\r\n") && WaitForText(log, "< " + kClosingReply + "\n", seconds);
}

std::vector<std::string> HostFolder::RepliesBeforeClosing(std::size_t from) const
{
    std::vector<std::string> replies = Replies();
    const auto closing = std::find(replies.begin(), replies.end(), kClosingReply);
    replies.erase(closing, replies.end());
    replies.erase(replies.begin(), replies.begin() + std::ptrdiff_t(std::min(from, replies.size())));
    return replies;
}
