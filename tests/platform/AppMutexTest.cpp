/*
 * Checks that a named mutex kept in a folder excludes other processes and other objects in the
 * same process, and that a folder that cannot be opened is told apart from a mutex that is held.
 * The fixture gives each test a temporary folder, and forked children play the other process,
 * answering through their exit status. The last test covers the choice of runtime folder and puts
 * the environment variable back afterwards.
 */
#include "platform/AppMutex.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct AppMutexFolder : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/appmutex-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs fn in a forked child and gives its exit status.
    template <class Fn>
    int inChild(Fn fn)
    {
        const pid_t pid = ::fork();
        // _exit ends the child here, so it neither goes on with the rest of the test nor runs the
        // parent's exit handlers. The child has its own copy of memory, so a failed EXPECT in it
        // would not reach the parent; only the status does.
        if (pid == 0)
            ::_exit(fn());
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A child killed by a signal gives -1, which matches neither of the answers 0 and 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
};

}  // namespace

TEST_F(AppMutexFolder, ChildFindsItHeldAndReturnsAtOnce)
{
    plat::AppMutex mine("WKAVStepAppMutex", dir);
    ASSERT_TRUE(mine.tryLock());
    EXPECT_TRUE(mine.isHeld());
    EXPECT_FALSE(mine.heldElsewhere());

    // 1: held by another process, so the child could not take it.
    const int held = inChild([&] {
        plat::AppMutex other("WKAVStepAppMutex", dir);
        return other.heldElsewhere() && !other.tryLock() ? 1 : 0;
    });
    EXPECT_EQ(held, 1);

    mine.unlock();
    const int took = inChild([&] {
        plat::AppMutex other("WKAVStepAppMutex", dir);
        return !other.heldElsewhere() && other.tryLock() ? 1 : 0;
    });
    EXPECT_EQ(took, 1);
    // The child's lock ended with the child.
    EXPECT_TRUE(mine.tryLock());
}

TEST_F(AppMutexFolder, SecondHolderInProcessIsRefusedUntilFirstEnds)
{
    auto first = std::make_unique<plat::AppMutex>(plat::kAppMutexName, dir);
    plat::AppMutex second(plat::kAppMutexName, dir);
    ASSERT_TRUE(first->tryLock());
    EXPECT_TRUE(first->tryLock());  // taking it again while held is fine
    EXPECT_FALSE(second.tryLock());
    EXPECT_EQ(second.openError(), 0);  // held, not broken
    EXPECT_TRUE(second.heldElsewhere());
    // Destroying the holder is what frees the mutex here; unlock is not called.
    first.reset();
    EXPECT_TRUE(second.tryLock());
    // Another name is another mutex.
    plat::AppMutex other("OtherMutex", dir);
    EXPECT_TRUE(other.tryLock());
}

TEST_F(AppMutexFolder, UnopenableFolderRefusesWithoutWaiting)
{
    plat::AppMutex m(plat::kAppMutexName, dir / "missing" / "deeper");
    EXPECT_FALSE(m.tryLock());
    EXPECT_EQ(m.openError(), ENOENT);  // says why, rather than passing for another holder
    EXPECT_FALSE(m.heldElsewhere());
}

TEST(AppMutex, RuntimeFolderFollowsEnvironmentWithFallback)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied because the pointer from getenv may no longer be valid after setenv or unsetenv.
    const std::string keep = saved ? saved : "";

    ::setenv("XDG_RUNTIME_DIR", "/some/runtime", 1);
    EXPECT_EQ(plat::runtimeFolder(), fs::path("/some/runtime"));

    ::unsetenv("XDG_RUNTIME_DIR");
    const fs::path fallback = plat::runtimeFolder();
    EXPECT_EQ(fallback, fs::path("/tmp/korvanta-" + std::to_string(::getuid())));
    EXPECT_TRUE(fs::is_directory(fallback));

    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);  // not absolute: ignored
    EXPECT_EQ(plat::runtimeFolder(), fallback);

    if (saved)
        ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}
