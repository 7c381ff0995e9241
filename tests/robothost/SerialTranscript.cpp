/*
 * Plays a transcript into a freshly started host process and gathers what it answered. The host
 * folder holds the cable, the copied cell and the log; progress is judged from that log. The cable
 * must exist before the host starts, and the far end is opened only once the log reports the line
 * open.
 */
#include "tests/robothost/SerialTranscript.h"

#include "tests/simhost/HostFolder.h"

namespace robottest {

SerialRun RunTranscriptOverSerialLine(const std::string& cellFile, const std::vector<TranscriptStep>& transcript,
                                      const std::vector<std::string>& options)
{
    // The early returns below leave ready false and exitCode at -1, as no host was started.
    SerialRun run;
    HostFolder folder("robothost");
    if (!folder.Made()) {
        run.failure = "no temporary folder for the host";
        return run;
    }
    folder.InstallHost();
    const std::string cell = folder.CopyCell(cellFile);
    if (!folder.ConnectSerialLine()) {
        run.failure = "socat made no pseudo-terminals";
        return run;
    }
    std::vector<std::string> command = {folder.HostPath(), "--serial", "--log", folder.log};
    command.insert(command.end(), options.begin(), options.end());
    // The cell goes last, after the caller's options.
    command.push_back(cell);
    // Started from its folder, where the serial library keeps its log.
    HostProcess host(command, folder.environment, "/dev/null", folder.dir.string());
    run.ready = WaitForText(folder.log, "# serial line open", 60);
    const int peer = run.ready ? folder.OpenFarEnd() : -1;
    if (!run.ready) run.failure = "the serial line did not open\n" + ReadText(folder.log);
    else if (peer < 0) run.failure = "cannot open the far end of the cable";
    if (run.ready && peer >= 0) {
        // Whatever the host said while loading comes before the transcript's replies.
        const std::size_t before = folder.Replies().size();
        std::size_t expected = 0;
        bool answered = true;
        for (const TranscriptStep& step : transcript) {
            if (!SendOverCable(peer, step.line + "\r\n")) {
                run.failure = "cannot write " + step.line;
                answered = false;
                break;
            }
            // The target is a running total: with 2 replies before and steps giving 1, 0 and 2,
            // the waits are for 3, 3 and 5. A silent step therefore holds nothing up.
            expected += step.replies.size();
            if (!folder.WaitForReplies(before + expected, 60)) {
                run.failure = "no reply to " + step.line + "\n" + ReadText(folder.log);
                answered = false;
                break;
            }
        }
        // Anything the last line's steps say comes before the refusal of the closing line.
        if (answered && !folder.SendClosingLine(60))
            run.failure = "no refusal of the closing line\n" + ReadText(folder.log);
        // Also filled after a failed step, so the caller sees how far the host came.
        run.replies = folder.RepliesBeforeClosing(before);
    }
    host.signal(SIGTERM);
    run.exitCode = host.wait(30);
    return run;
}

}  // namespace robottest
