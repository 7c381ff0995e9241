#pragma once
// A host program run as on a first start, in a temporary folder of its own that goes at the end: a home for it,
// the environment it starts with and its log; on request the host installed there beside its resources, cells
// copied in, and a serial line from a socat pseudo-terminal pair whose far end the test writes into. HostFixture
// gives a test one folder, made before the test and checked.
//
//   HostFolder folder("robothost");
//   folder.InstallHost();
//   const std::string cell = folder.CopyCell("ZORMILLROBOT.3DC");
//   folder.ConnectSerialLine();
//   HostProcess host({folder.HostPath(), "--serial", "--log", folder.log, cell}, folder.environment);
//   WaitForText(folder.log, "# serial line open", 60);
//   SendOverCable(folder.OpenFarEnd(), "INIT 1 2\r\n");
#include "tests/simhost/HostProcess.h"
#include "tests/simhost/SerialCable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class HostFolder {
public:
    // The folder is /tmp/wkav-<name>-XXXXXX; Made() tells whether it could be made. Folders of the name whose
    // test process ended without removing them are removed first.
    explicit HostFolder(const std::string& name);
    ~HostFolder();
    HostFolder(const HostFolder&) = delete;
    HostFolder& operator=(const HostFolder&) = delete;

    bool Made() const { return !dir.empty(); }
    // The host copied into the folder with the RESOURCE folder beside it, where it also finds its line settings.
    void InstallHost();
    std::string HostPath() const { return (dir / "simhost").string(); }
    // A cell of resources/cells copied in (over one already there); its path.
    std::string CopyCell(const std::string& name);
    // The serial library's settings beside the installed host and a cable whose near end the host opens as its
    // line; false when socat made no pseudo-terminals.
    bool ConnectSerialLine();
    // The cable's far end, opened non-blocking once the host has opened its line (-1 when it cannot be); it is
    // closed with the folder.
    int OpenFarEnd();

    // The replies in the log so far, and a wait until there are at least so many (false when the seconds pass).
    std::vector<std::string> Replies() const;
    bool WaitForReplies(std::size_t count, int seconds) const;
    // Sends a line no cell knows over the far end and waits for its refusal: by then the host has taken every line
    // before it and, on its virtual clock, run out the steps they started, so whatever those lines made it say is
    // in the log. The replies from the given one on up to that refusal, which is left out.
    bool SendClosingLine(int seconds);
    std::vector<std::string> RepliesBeforeClosing(std::size_t from) const;

    std::filesystem::path dir;
    std::vector<std::string> environment;
    std::string log;

private:
    std::unique_ptr<SerialCable> cable_;
    int farEnd_ = -1;
    int ownerLock_ = -1;
};

class HostFixture : public ::testing::Test, public HostFolder {
protected:
    explicit HostFixture(const std::string& name = "host") : HostFolder(name) {}
    void SetUp() override { ASSERT_TRUE(Made()) << "no temporary folder for the host"; }
};
