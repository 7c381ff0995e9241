/*
 * Turns world positions in metres into whole-millimetre limits, then holds a requested quill or
 * base position to them, each given the other's position.
 */
#include "cellview/setup/TailstockTravel.h"

#include <cmath>

TailstockRules TailstockRules::ForLathe(bool kavlathe)
{
    if (!kavlathe) return {};
    return {70, 76, 64, 0.116, false};
}

int TailstockTravel(const TailstockRules& rules, double stockX, double stockLength, std::optional<double> noseAtRest)
{
    const double reference = noseAtRest ? *noseAtRest : rules.clearance;
    // Travel grows as the stock's end goes further negative: an end at -0.2005 with clearance
    // 0.024 gives -224.5, cut to -224, so 222 mm.
    return -int(std::trunc(1000 * (stockX + stockLength - reference))) - 2;
}

int TailstockBaseLimit(double carriageX, double baseAtRest)
{
    return int(std::trunc((baseAtRest - carriageX - kTailstockCarriageClear) * 1000));
}

TailstockStep LimitQuill(const TailstockRules& rules, double value, double travel, double base, bool showText)
{
    if (travel - value - base < 0 || value > rules.quillStroke) {
        value = travel - base;
        if (value > rules.quillStroke) value = rules.quillStroke;
        return {value, true, true};
    }
    return {value, showText, false};
}

TailstockStep LimitBase(double value, double travel, double quill, std::optional<double> baseLimit, bool showText)
{
    TailstockStep step{value, showText, false};
    if (baseLimit && value > *baseLimit) step = {*baseLimit, true, true};
    // Tests the value already cut by the carriage limit, so the tighter limit wins: 90 with limit
    // 80, travel 100 and quill 30 ends at 70.
    if (travel - step.value - quill < 0) step = {travel - quill, true, true};
    return step;
}
