#include "tests/robothost/SerialTranscript.h"

#include "tests/simhost/HostProcess.h"
#include "tests/simhost/SerialCable.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace robottest {

namespace {

// The replies in the host's log, in order (the lines from the serial line go straight into the control and
// are not logged).
std::vector<std::string> ReplyLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("< ")) lines.push_back(line.substr(2));
    return lines;
}

}  // namespace

SerialRun RunTranscriptOverSerialLine(const std::string& cellFile, const std::vector<TranscriptStep>& transcript,
                                      const std::vector<std::string>& options)
{
    SerialRun run;
    char pattern[] = "/tmp/wkav-robothost-XXXXXX";
    if (!::mkdtemp(pattern)) return run;
    const fs::path dir = pattern;
    fs::create_directories(dir / "home");
    std::vector<std::string> environment = {"HOME=" + (dir / "home").string(), "XDG_RUNTIME_DIR=" + (dir / "home").string()};
    if (!std::getenv("DISPLAY")) environment.push_back("QT_QPA_PLATFORM=offscreen");
    const std::string log = (dir / "host.log").string();
    // The host finds its resources and line settings beside itself.
    fs::copy_file(WKAV_SIMHOST, dir / "simhost");
    fs::create_directory_symlink(fs::path(WKAV_SIMHOST).parent_path() / "RESOURCE", dir / "RESOURCE");
    fs::copy_file(fs::path(WKAV_SOURCE_DIR) / "resources/cells" / cellFile, dir / cellFile);
    std::ofstream(dir / "WYSER.INI") << "[LineSetting]\nPort=1\nBaudRate=9600\nDataBits=8\nStopBits=1\nParity=None\n"
                                        "FlowControl=None\n[General]\nProtocol=YES\n";
    const std::string line = (dir / "com1").string(), far = (dir / "peer").string();
    {
        SerialCable cable(line, far);
        if (!cable.ready()) {
            run.failure = "socat made no pseudo-terminals";
        } else {
            environment.push_back("WKAV_COM1=" + line);
            std::vector<std::string> command = {(dir / "simhost").string(), "--serial", "--log", log};
            command.insert(command.end(), options.begin(), options.end());
            command.push_back((dir / cellFile).string());
            HostProcess host(command, environment);
            run.ready = WaitForText(log, "# serial line open", 60);
            const int peer = run.ready ? ::open(far.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
            if (!run.ready) run.failure = "the serial line did not open\n" + ReadText(log);
            if (run.ready && peer >= 0) {
                // Whatever the host said while loading comes before the transcript's replies.
                const std::size_t before = ReplyLines(ReadText(log)).size();
                std::size_t expected = 0;
                for (const TranscriptStep& step : transcript) {
                    const std::string sent = step.line + "\r\n";
                    if (!SendOverCable(peer, sent)) {
                        run.failure = "cannot write " + step.line;
                        break;
                    }
                    expected += step.replies.size();
                    for (int i = 0; i < 600 && ReplyLines(ReadText(log)).size() < before + expected; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    if (ReplyLines(ReadText(log)).size() < before + expected) {
                        run.failure = "no reply to " + step.line + "\n" + ReadText(log);
                        break;
                    }
                }
                // A part let go falls on the engine's tick: give it time to land, then nothing more has come.
                std::this_thread::sleep_for(std::chrono::seconds(1));
                run.replies = ReplyLines(ReadText(log));
                run.replies.erase(run.replies.begin(), run.replies.begin() + std::ptrdiff_t(before));
                ::close(peer);
            }
            host.signal(SIGTERM);
            run.exitCode = host.wait(30);
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return run;
}

}  // namespace robottest
