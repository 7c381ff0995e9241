#include "cellview/scene/SimReplies.h"

#include "cellview/scene/HostCommands.h"

#include "core/base/IOperator.h"
#include "core/base/StopCodes.h"
#include "core/context/MachineContext.h"
#include "platform/Clock.h"

#include <charconv>
#include <chrono>
#include <cmath>

namespace {

PointerKeeper g_pointer;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The next blank-separated token, or empty at the end.
std::string_view NextToken(std::string_view& rest)
{
    std::size_t begin = 0;
    while (begin < rest.size() && Blank(rest[begin])) ++begin;
    std::size_t end = begin;
    while (end < rest.size() && !Blank(rest[end])) ++end;
    const std::string_view token = rest.substr(begin, end - begin);
    rest.remove_prefix(end);
    return token;
}

// A decimal number as the reply's numbers are read: an optional sign and digits, anything after them
// ignored; false when the token does not start with one or it does not fit.
bool ReadNumber(std::string_view token, long& out)
{
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), out);
    return error == std::errc() && end != token.data();
}

// The axes are set to the reply's values. With `keepRounded` an axis that stands within the reply's rounding
// of its value (the reply counts whole thousandths of the axis unit) stays exactly where it is.
void ApplyAxisValues(MachineContext* context, const SimReply& reply, const SimReplyRules& rules, bool keepRounded = false)
{
    if (reply.valueCount == 0) return;  // the cell accepted nothing yet: the machine stays where it stands
    std::array<long, 4> values = reply.values;
    if (rules.negateFirstValue) values[0] = -values[0];
    const std::array<double, 4> factors = CncAxisFactors();
    for (int i = 0; i < context->axisCount && i < 4; ++i) {
        const auto axis = static_cast<std::size_t>(i);
        const double now = context->axes[axis].position.load() * factors[axis] * 1000.0;
        if (keepRounded && std::fabs(now - double(values[axis])) < 1.0) continue;
        context->axes[axis].position.store(double(values[axis]) / 1000.0 / factors[axis]);
        MarkAxesChanged(context, 1u << i);
    }
}

}  // namespace

SimReply ParseSimReply(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    SimReply reply;
    reply.word = std::string(NextToken(text));
    if (!ReadNumber(NextToken(text), reply.machine)) return reply;
    for (long& value : reply.values) {
        if (!ReadNumber(NextToken(text), value)) break;
        ++reply.valueCount;
    }
    return reply;
}

int ImpactStopCode(std::string_view word, const SimReplyRules& rules)
{
    if (word == "IMPACTSETJOINT") return 53;
    if (word == "IMPACT") return rules.routerImpacts ? 2 : 54;
    if (word == "IMPACT3") return 2;
    return 0;
}

void SetReplyPointerKeeper(PointerKeeper keeper) { g_pointer = std::move(keeper); }

SimReplyEffect HandleSimReply(MachineContext* context, std::string_view text, const SimReplyRules& rules)
{
    const SimReply reply = ParseSimReply(text);
    if (reply.word == "LINEMSG") return SimReplyEffect::None;  // the control's message line: not shown
    if (!context || context->controllerType != 3) return SimReplyEffect::None;
    if (reply.word == "SETJOINT") {
        ApplyAxisValues(context, reply, rules);
        return SimReplyEffect::Moved;
    }
    const int code = ImpactStopCode(reply.word, rules);
    if (code != 0 && rules.placement) return SimReplyEffect::None;
    if (reply.word == "IMPACTSETJOINT" && rules.leavesStock) return SimReplyEffect::None;
    const bool running = context->flags.load() & kFlagRunning;
    if (reply.word == "IMPACTSETJOINT" && !running && rules.surfaceTouch) {
        // The operator jogged the tool onto the work to measure it: the jog goes no further, and the axes go
        // back to where the cell last took them, the axes the jog did not move staying exactly as they are.
        AbortMotion(context);
        ApplyAxisValues(context, reply, rules, true);
        return SimReplyEffect::Touched;
    }
    if (code == 0) return SimReplyEffect::None;
    if (g_pointer.remember) g_pointer.remember();
    if (running) {
        context->stopCode.store(static_cast<uint8_t>(code));
        HaltMachine(context);
    } else {
        // A jog stops where it met the obstacle, before the operator is told.
        AbortMotion(context);
        ::Operator().MessageBox({StopReasonText(code), {}, MsgButtons::Ok, MsgIcon::None, 0});
    }
    ContextClock(context).sleepFor(std::chrono::milliseconds(200));
    if (g_pointer.restore) g_pointer.restore();
    ApplyAxisValues(context, reply, rules);
    return SimReplyEffect::Impact;
}
