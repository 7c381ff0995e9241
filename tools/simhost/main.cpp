// simhost: the 3D control's host of this system, a window that places the control as any container would,
// for trying cells, demo scripts and serial lines without a control program. kHostUsage says how to run it.
#include "tools/simhost/HostBoxes.h"
#include "tools/simhost/HostLines.h"
#include "tools/simhost/HostLog.h"
#include "tools/simhost/HostOptions.h"
#include "tools/simhost/InputReader.h"
#include "tools/simhost/SimHostWindow.h"

#include "sim3d/engine/EngineGlobals.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// A terminate signal leaves through the event loop, so that the serial line is closed and the log whole.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// A layout named from the shell is looked for where the shell stands, and a bare name found nowhere there beside
// the programs, where the control looks for it: the path to hand the control, or none (with the reason) when the
// file is not there or cannot be read. (The control itself opens a missing layout as an empty cell.)
std::optional<std::string> FindReadableFile(const std::string& name, std::string& problem)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path path(name);
    if (!fs::exists(path, ec) && !path.has_parent_path()) {
        const fs::path beside = fs::path(sim3d::executableFolder()) / name;
        if (fs::exists(beside, ec)) path = beside;
    }
    if (!fs::exists(path, ec)) {
        problem = name + " does not exist";
        return std::nullopt;
    }
    if (fs::is_directory(path, ec)) {
        problem = name + " is a folder, not a file";
        return std::nullopt;
    }
    if (!std::ifstream(path)) {
        problem = name + " cannot be read";
        return std::nullopt;
    }
    return path.is_relative() ? fs::absolute(path, ec).string() : path.string();
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedOptions parsed = ParseHostOptions(arguments);
    switch (parsed.print) {
    case HostPrint::Usage: std::fputs(kHostUsage, stdout); return 0;
    case HostPrint::Lines: std::fputs(HostLinesText().c_str(), stdout); return 0;
    case HostPrint::Example:
        if (const std::optional<std::string> t = ExampleTranscript(parsed.exampleCell)) {
            std::fputs(t->c_str(), stdout);
            return 0;
        }
        std::fprintf(stderr, "simhost: no example for %s; --lines names the shipped cells\n", parsed.exampleCell.c_str());
        return 2;
    case HostPrint::None: break;
    }
    if (!parsed.options) {
        std::fputs(parsed.problem.c_str(), stderr);
        return 2;
    }
    HostOptions options = *parsed.options;
    // Every file named is there and readable before the window opens.
    std::string problem;
    for (std::string* file : {&options.layout, &options.logo3D, &options.feedFile}) {
        if (file->empty()) continue;
        const std::optional<std::string> found = FindReadableFile(*file, problem);
        if (!found) {
            std::fprintf(stderr, "simhost: %s\n", problem.c_str());
            return 1;
        }
        *file = *found;
    }
    QApplication app(argc, argv);
    HostLog log(options.logFile);
    if (!log.ok()) {
        std::fprintf(stderr, "simhost: cannot write the log %s\n", options.logFile.c_str());
        return 2;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
    }
    QSocketNotifier terminate(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&terminate, &QSocketNotifier::activated, &app, [] { QApplication::closeAllWindows(); });

    SimHostWindow window(options, log);
    AnswerControlBoxes(log, &window, ::isatty(STDIN_FILENO) && !options.serial && !options.quitAtEnd);
    window.show();
    if (!options.layout.empty() && !window.OpenLayout(options.layout) && options.quitAtEnd) return 1;
    if (options.serial) window.OpenSerialLine();

    // The lines come from the transcript named, else from the standard input.
    std::optional<InputReader> input;
    if (!options.feedFile.empty()) {
        std::ifstream feed(options.feedFile);
        for (std::string line; std::getline(feed, line);) window.FeedTranscriptLine(line);
        window.InputEnded();
    } else {
        if (!::isatty(STDIN_FILENO)) window.ExpectPipedInput();
        input.emplace(
            STDIN_FILENO,
            [&window](std::string line) {
                QMetaObject::invokeMethod(&window, [&window, line] { window.FeedLine(line); }, Qt::QueuedConnection);
            },
            [&window] { QMetaObject::invokeMethod(&window, [&window] { window.InputEnded(); }, Qt::QueuedConnection); });
    }
    const int status = app.exec();
    return status != 0 ? status : window.ExitStatus();
}
