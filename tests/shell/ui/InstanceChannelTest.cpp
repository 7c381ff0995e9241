// The channel through which a second start asks the running program to come forward.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>

#include "shell/app/InstanceChannel.h"
#include "tests/support/QtTestMain.h"

TEST(InstanceChannel, ASecondStartRaisesTheRunningProgram)
{
    QTemporaryDir folder;
    // A socket file left by a program that crashed is in the way of nobody.
    std::ofstream(QDir(folder.path()).filePath("app.sock").toStdString()) << "stale";
    InstanceChannel running(folder.path(), "app.sock");
    ASSERT_TRUE(running.Listen());
    struct stat info {};
    ASSERT_EQ(::stat(running.Path().toLocal8Bit().constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0077, 0u) << "other users may not call";

    QSignalSpy raised(&running, &InstanceChannel::raiseRequested);
    const InstanceChannel second(folder.path(), "app.sock");
    EXPECT_TRUE(second.RaiseRunning());
    EXPECT_TRUE(raised.wait(5000));
    EXPECT_TRUE(second.RaiseRunning());
    EXPECT_TRUE(raised.wait(5000));
    EXPECT_EQ(raised.count(), 2);
}

TEST(InstanceChannel, StrangeCallersAreIgnoredAndNoListenerIsNoAnswer)
{
    QTemporaryDir folder;
    const InstanceChannel nobody(folder.path(), "app.sock");
    EXPECT_FALSE(nobody.RaiseRunning(200));

    InstanceChannel running(folder.path(), "app.sock");
    ASSERT_TRUE(running.Listen());
    QSignalSpy raised(&running, &InstanceChannel::raiseRequested);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = running.Path().toLocal8Bit();
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    // A caller that hangs up at once, one that sends a long line of something else, one that sends nothing yet.
    for (const std::string& line : {std::string(), std::string(500, 'x')}) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (!line.empty()) {
            EXPECT_GT(::send(fd, line.data(), line.size(), MSG_NOSIGNAL), 0);
        }
        ::close(fd);
    }
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(silent, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_FALSE(raised.wait(300));
    // The program still answers a real caller while the silent one waits.
    EXPECT_TRUE(InstanceChannel(folder.path(), "app.sock").RaiseRunning());
    EXPECT_TRUE(raised.wait(5000));
    ::close(silent);
}
