/*
 * Loads real shared libraries built for the tests and checks which of them stay loaded and in what
 * order their init and exit functions run. The fixture writes the module paths into an INI file,
 * which LoadExtensions reads through the context's settings. The modules report back by calling
 * ExtensionTestLog in this program, which fills g_log, and IsLoaded asks the dynamic linker
 * whether a library is really gone.
 */
#include "core/extensions/ExtensionModules.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "core/context/MachineContext.h"
#include "core/context/MachineContextSetup.h"
#include "core/context/ProfileSettingsReader.h"
#include "core/controllers/FixtureController.h"
#include "core/testing/RecordingOperator.h"

namespace {

// What the test modules report, with the two pointers they pass.
struct LogEntry {
    std::string what;
    const void* first;
    const void* second;
};
// Guards g_log, which the modules' calls write and the tests read. It is not recursive, so it must
// not be held across a call that makes a module log.
std::mutex g_logLock;
std::vector<LogEntry> g_log;

std::vector<std::string> LogTexts()
{
    std::lock_guard<std::mutex> guard(g_logLock);
    std::vector<std::string> out;
    for (const LogEntry& e : g_log) out.push_back(e.what);
    return out;
}

std::string Module(const std::string& variant) { return std::string(WKAV_EXT_MODULE_DIR) + "/ext_" + variant + ".so"; }

bool IsLoaded(const std::string& path)
{
    // RTLD_NOLOAD gives a handle only if the library is already loaded. That handle counts as a
    // reference, so without the dlclose below the check itself would keep the module loaded.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

// A machine context whose program INI names the given modules as "Ext0", "Ext1", ...
class Extensions : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "extensions-XXXXXX").string();
        // mkdtemp writes the real name over the X characters in place, so pattern holds the
        // folder's path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        {
            std::lock_guard<std::mutex> guard(g_logLock);
            g_log.clear();
        }
        SetMachineContext(&context);
    }
    void TearDown() override
    {
        // Modules go first, while the context is still set for their exit functions. The settings
        // pointer is cleared before the reader it points to is destroyed.
        UnloadExtensions();
        SetMachineContext(nullptr);
        context.settings = nullptr;
        reader_.reset();
        std::filesystem::remove_all(folder_);
    }

    void Name(const std::vector<std::string>& paths)
    {
        std::ofstream ini(folder_ / "TEST.INI");
        ini << "[DLLExtension]\n";
        for (size_t i = 0; i < paths.size(); ++i) ini << "Ext" << i << "=" << paths[i] << "\n";
        // The text must be in the file before the reader opens it.
        ini.close();
        reader_ = std::make_unique<ProfileSettingsReader>(folder_ / "TEST.INI");
        context.settings = reader_.get();
    }

    std::filesystem::path folder_;
    std::unique_ptr<ProfileSettingsReader> reader_;
    MachineContext context;
    RecordingOperator op;
    ScopedOperator useOperator{op};
};

}  // namespace

// Exported by the test program for the modules.
extern "C" void ExtensionTestLog(const char* what, const void* first, const void* second)
{
    // The function has C linkage and stands outside the unnamed namespace, so that the modules can
    // find it by its plain name.
    std::lock_guard<std::mutex> guard(g_logLock);
    g_log.push_back({what, first, second});
}

TEST_F(Extensions, ModuleReadsTheMachineThroughTheExportsAndItsExitRuns)
{
    Name({Module("probe")});
    context.inputs.state.SetBit(3, true);

    EXPECT_EQ(LoadExtensions(&context), 1);
    {
        // The lock lives in its own block because the exit function logs during UnloadExtensions
        // and would otherwise wait for it forever.
        std::lock_guard<std::mutex> guard(g_logLock);
        ASSERT_EQ(g_log.size(), 1u);
        EXPECT_EQ(g_log[0].what, "probe init");
        EXPECT_EQ(g_log[0].first, &context);
        EXPECT_EQ(g_log[0].second, &context.inputs);
    }
    EXPECT_TRUE(context.outputs.state.TestBit(9)) << "the module's SetRawOutput reached the program's outputs";
    EXPECT_EQ(LoadedExtensions(), std::vector<std::string>{Module("probe")});

    UnloadExtensions();
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"probe init", "probe exit"}));
    EXPECT_TRUE(LoadedExtensions().empty());
    EXPECT_FALSE(IsLoaded(Module("probe")));
}

TEST_F(Extensions, WhichModulesAreKept)
{
    const std::string missing = "/nonexistent/ext_missing.so";
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::vector<std::string> kept;
        std::vector<std::string> log;  // after loading and unloading
    } cases[] = {
        {"empty Ext0 ends the list before Ext1", {"", Module("probe")}, {}, {}},
        {"a missing path is skipped", {missing, Module("plain")}, {Module("plain")}, {"plain init", "plain exit"}},
        {"InitExtEx 1 unloads without ExitExt", {Module("refuse")}, {}, {"refuse init"}},
        {"an exception unloads without ExitExt", {Module("throw")}, {}, {"throw init"}},
        {"neither entry point unloads", {Module("none")}, {}, {}},
        {"exits run in load order", {Module("plain"), Module("probe")}, {Module("plain"), Module("probe")},
         {"plain init", "probe init", "plain exit", "probe exit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard<std::mutex> guard(g_logLock);
            // SetUp runs once for the whole table, so each case has to empty the log itself.
            g_log.clear();
        }
        Name(c.keys);
        EXPECT_EQ(LoadExtensions(&context), static_cast<int>(c.kept.size()));
        EXPECT_EQ(LoadedExtensions(), c.kept);
        // Looked at before UnloadExtensions: a module that is not kept must already be gone when
        // LoadExtensions returns.
        for (const char* variant : {"refuse", "throw", "none"})
            EXPECT_FALSE(IsLoaded(Module(variant))) << variant;
        UnloadExtensions();
        EXPECT_EQ(LogTexts(), c.log);
    }
    // None of these cases shows a message, not even the missing path.
    EXPECT_TRUE(op.Boxes().empty());
}

TEST_F(Extensions, LoadFailureShowsTheSystemTextAndGoesOn)
{
    const std::filesystem::path bad = folder_ / "not_a_module.so";
    // The file exists but is no library, so unlike a missing path it gets as far as a failed load,
    // and the operator sees one box that names it.
    std::ofstream(bad) << "just text\n";
    Name({bad.string(), Module("plain")});

    EXPECT_EQ(LoadExtensions(&context), 1);
    ASSERT_EQ(op.Boxes().size(), 1u);
    EXPECT_NE(op.Boxes()[0].text.find(bad.string()), std::string::npos) << op.Boxes()[0].text;
    EXPECT_EQ(LoadedExtensions(), std::vector<std::string>{Module("plain")});
}

TEST_F(Extensions, SetUpLoadsAndShutDownUnloads)
{
    FixtureController fixture;
    // Puts the load and unload functions into the context's hooks, so it has to come before
    // InitMachineContext.
    RegisterExtensionModules();
    Name({Module("probe")});

    ASSERT_EQ(InitMachineContext(&context, kControllerTest), 1);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"probe init"});
    ShutdownMachineContext(&context);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"probe init", "probe exit"}));
    EXPECT_FALSE(IsLoaded(Module("probe")));

    // The hooks are global; left set, they would make later tests in this process load modules
    // too.
    GetContextExtensions().loadExtensionModules = nullptr;
    GetContextExtensions().unloadExtensionModules = nullptr;
}
