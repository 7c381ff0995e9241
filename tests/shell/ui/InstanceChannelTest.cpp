// The channel through which a second start asks the running program to come forward.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>

#include "shell/app/InstanceChannel.h"
#include "tests/support/QtTestMain.h"

namespace {

// A second start asks from a process of its own: here from a thread of its own while the running program's loop
// serves the channel.
std::future<bool> AskToRaise(const QString& folder)
{
    return std::async(std::launch::async, [folder] { return InstanceChannel(folder, "app.sock").RaiseRunning(); });
}

bool Ready(const std::future<bool>& answer)
{
    return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

TEST(InstanceChannel, ASecondStartRaisesTheRunningProgramAndHearsWhenItHas)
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

    // The caller goes on (to show its box in front) only once the running program says it is in front, which the
    // window manager may make it a while after the request: not when the request has only been handled.
    std::atomic<int> broughtForward{0};
    QObject::connect(&running, &InstanceChannel::raiseRequested, &running, [&] {
        QTimer::singleShot(100, &running, [&] {
            ++broughtForward;
            running.Answer();
        });
    });
    QSignalSpy raised(&running, &InstanceChannel::raiseRequested);
    for (int call = 1; call <= 2; ++call) {
        std::future<bool> answer = AskToRaise(folder.path());
        EXPECT_TRUE(raised.wait(5000));
        // Nothing answers while the program's loop stands still here.
        EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
            << "answered before the program was in front";
        ASSERT_TRUE(QTest::qWaitFor([&] { return Ready(answer); }, 5000));
        EXPECT_TRUE(answer.get());
        EXPECT_EQ(broughtForward.load(), call);
    }
    EXPECT_EQ(raised.count(), 2);
    // A caller that gave up before the answer is no matter to the next one.
    EXPECT_FALSE(InstanceChannel(folder.path(), "app.sock").RaiseRunning(200));
    EXPECT_TRUE(QTest::qWaitFor([&] { return raised.count() == 3; }, 5000));
    std::future<bool> answer = AskToRaise(folder.path());
    EXPECT_TRUE(raised.wait(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ready(answer); }, 5000));
    EXPECT_TRUE(answer.get());
}

TEST(InstanceChannel, StrangeCallersAreIgnoredAndNoListenerIsNoAnswer)
{
    QTemporaryDir folder;
    const InstanceChannel nobody(folder.path(), "app.sock");
    EXPECT_FALSE(nobody.RaiseRunning(200));

    InstanceChannel running(folder.path(), "app.sock");
    ASSERT_TRUE(running.Listen());
    QObject::connect(&running, &InstanceChannel::raiseRequested, &running, &InstanceChannel::Answer);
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
    std::future<bool> answer = AskToRaise(folder.path());
    EXPECT_TRUE(raised.wait(5000));
    EXPECT_TRUE(answer.get());
    ::close(silent);
}
