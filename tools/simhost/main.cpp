// simhost: the 3D control's host of this system, a window that places the control as any container would,
// for trying cells, demo scripts and serial lines without a control program. kHostUsage says how to run it.
#include "tools/simhost/HostBoxes.h"
#include "tools/simhost/HostLog.h"
#include "tools/simhost/HostOptions.h"
#include "tools/simhost/InputReader.h"
#include "tools/simhost/SimHostWindow.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <filesystem>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const ParsedOptions parsed = ParseHostOptions(arguments);
    if (!parsed.options) {
        std::fputs(parsed.problem.c_str(), parsed.problem == kHostUsage ? stdout : stderr);
        return parsed.problem == kHostUsage ? 0 : 2;
    }
    const HostOptions& options = *parsed.options;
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
    // A layout named from the shell is looked for where the shell stands; a bare name found nowhere there is left
    // to the control, which looks for it beside the programs.
    std::string layout = options.layout;
    std::error_code missing;
    if (!layout.empty() && std::filesystem::path(layout).is_relative() && std::filesystem::exists(layout, missing))
        layout = std::filesystem::absolute(layout, missing).string();
    if (!layout.empty() && !window.OpenLayout(layout) && options.quitAtEnd) return 1;
    if (options.serial) window.OpenSerialLine();

    InputReader input(
        STDIN_FILENO,
        [&window](std::string line) {
            QMetaObject::invokeMethod(&window, [&window, line] { window.SendLine(line); }, Qt::QueuedConnection);
        },
        [&window] { QMetaObject::invokeMethod(&window, [&window] { window.InputEnded(); }, Qt::QueuedConnection); });
    return app.exec();
}
