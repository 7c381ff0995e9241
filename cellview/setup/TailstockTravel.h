#pragma once
// How far the lathe's tailstock may come towards the chuck. The base and the quill share one travel T (mm): the
// quill stops a clearance short of the stock's end, and base + quill never exceed T. The quill has a stroke of its
// own; the Zorlathe's base also stays clear of where the carriage stood when the dialog was made, as far as the 3D
// cell wants it clear (closer, the cell reports the carriage in the tailstock: an impact at every position sent,
// the next start included). The Kavlathe's carriage runs beside the tailstock, so its base has no such limit.
#include <optional>

// The distance between the carriage's origin and the tailstock base's that the cell takes as clear (metres): the
// cell reports an impact below 0.0714 and puts the carriage back to this distance.
inline constexpr double kTailstockCarriageClear = 0.0716;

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

// T from the stock's end: the world x of the stock's origin and its length (metres). With the world x of the
// quill's nose when base and quill are back (a model whose tailstock does not stand where the clearance
// assumes), T is the room between the nose and the stock's end less 2 mm.
int TailstockTravel(const TailstockRules& rules, double stockX, double stockLength,
                    std::optional<double> noseAtRest = std::nullopt);
// The base limit (mm) from the carriage's world x and the world x of the base's origin when it is all the way
// back: the base's origin stays kTailstockCarriageClear from the carriage's.
int TailstockBaseLimit(double carriageX, double baseAtRest = 0);

TailstockStep LimitQuill(const TailstockRules& rules, double value, double travel, double base, bool showText);
TailstockStep LimitBase(double value, double travel, double quill, std::optional<double> baseLimit, bool showText);
