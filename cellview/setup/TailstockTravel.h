#pragma once
// How far the lathe's tailstock may come towards the chuck. The base and the quill share one travel T (mm): the
// quill stops a clearance short of the stock's end, and base + quill never exceed T. The quill has a stroke of its
// own; the Zorlathe's base also stays 33.8 mm clear of where the carriage stood when the dialog was made (the
// Kavlathe's carriage runs beside the tailstock, so its base has no such limit).
#include <optional>

struct TailstockRules {
    int baseTag = 61;
    int quillTag = 65;
    double quillStroke = 50;    // mm
    double clearance = 0.024;   // metres before the stock's end
    bool carriageLimit = true;  // the base limited by the carriage

    static TailstockRules ForLathe(bool kavlathe);
};

// A requested position after the limits, and whether the edit and the scroll bar must show the changed value.
struct TailstockStep {
    double value = 0;
    bool showText = false;
    bool showScroll = false;
};

// T from the stock's end: the world x of the stock's origin and its length (metres).
int TailstockTravel(const TailstockRules& rules, double stockX, double stockLength);
// The base limit (mm) from the carriage's world x.
int TailstockBaseLimit(double carriageX);

TailstockStep LimitQuill(const TailstockRules& rules, double value, double travel, double base, bool showText);
TailstockStep LimitBase(double value, double travel, double quill, std::optional<double> baseLimit, bool showText);
