/*
 * Turns the calls a run makes on its operator into labelled lines on one output stream and answers
 * them without waiting for a person. The printed texts go through Print, which holds the mutex
 * while it writes, so texts from two threads do not mix. The same mutex guards the last box text
 * and the ATC answer. It is not recursive, so the other methods give up their own lock before they
 * call Print.
 */
#include "tools/ncrun/ConsoleOperator.h"

#include "core/context/MachineContext.h"
#include "core/run/RunControl.h"

std::string ConsoleOperator::LastBox() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lastBox_;
}

void ConsoleOperator::Print(const std::string& label, const std::string& text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    out_ << label << ":";
    // Texts of several lines keep their lines, indented under the first.
    const std::string indent(label.size() + 1, ' ');
    size_t start = 0;
    for (bool first = true;; first = false) {
        // With the label "box" the indent is four spaces and one more follows it, so "a\nb" prints
        // "box: a" and then "b" right under the "a". An empty text still gives one line.
        const size_t end = text.find('\n', start);
        out_ << (first ? " " : indent + " ") << text.substr(start, end == std::string::npos ? end : end - start) << "\n";
        if (end == std::string::npos) break;
        start = end + 1;
    }
    out_.flush();
}

int ConsoleOperator::MessageBox(const MessageBoxRequest& request)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastBox_ = request.text;
    }
    Print("box", request.text);
    return DefaultAnswer(request);
}

void ConsoleOperator::PostRunStatus(int, const std::string* text)
{
    if (text && !text->empty()) Print("message", *text);
}

void ConsoleOperator::SendRunPrompt(const std::string& text)
{
    // The prompt of every run start is not a pause; a run that waits has set its paused flag first.
    if (!context_ || !(context_->flags.load() & kFlagPaused)) return;
    Print("pause", text);
    ContinueAfterPause(context_);
}

void ConsoleOperator::SetAtcConfiguration(const AtcConfiguration& configuration)
{
    std::lock_guard<std::mutex> lock(mutex_);
    atc_ = configuration;
}

bool ConsoleOperator::RunAtcConfiguration(AtcConfiguration& configuration)
{
    std::optional<AtcConfiguration> answer;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answer = atc_;
    }
    if (!answer) {
        Print("atc", "Configure ATC cancelled");
        return false;
    }
    configuration = *answer;
    std::string text = "Configure ATC: stations";
    for (int tool : configuration.stationTools) text += " " + std::to_string(tool);
    // The station in use counts from 0 and a negative one means an empty spindle: 2 prints as
    // station 3.
    text += configuration.inUse < 0 ? ", spindle empty" : ", spindle from station " + std::to_string(configuration.inUse + 1);
    Print("atc", text);
    return true;
}
