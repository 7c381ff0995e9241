#pragma once
// The jog pad's settings in the program INI ("JogSettings"): the three speeds and step sizes, the step mode
// and speed the pad starts with, and the largest step the settings dialog accepts. Every value is held to
// what the pad can use when it is read, so a damaged INI can neither make one key press jog far nor pick a
// mode or speed that does not exist:
//
//   "JogSpeeds"   "%g %g %g"  1 12 50           three numbers, each held to "MinFeed" .. "MaxFeed"
//   "JogSteps"    "%g %g %g"  0.001 0.01 0.1    three numbers, each held to "MinDist" .. "MaxJogDist"
//   "StepMode"    0 .. 3      3 (continuous)
//   "JogStyle"    0           (the keypad style is the only one)
//   "JogSpeed"    0 .. 2      1 (medium)
//   "MaxJogDist"  "MinDist" .. 1, 0.5           read only
// A triple that is not three numbers, or a value of the wrong kind, takes the default.

#include <array>
#include <string>

struct MachineContext;

struct JogValues {
    static constexpr std::array<double, 3> kDefaultSpeeds{1, 12, 50};
    static constexpr std::array<double, 3> kDefaultSteps{0.001, 0.01, 0.1};
    static constexpr int kContinuous = 3;

    std::array<double, 3> speeds = kDefaultSpeeds;  // slow, medium, fast (inches per minute)
    std::array<double, 3> steps = kDefaultSteps;    // A, B, C (inches)
    int stepMode = kContinuous;                     // 0 A, 1 B, 2 C, 3 continuous
    int style = 0;
    int speedIndex = 1;                             // 0 slow, 1 medium, 2 fast
    double maxJogDist = 0.5;
};

// The speeds, steps and largest step (what the pad reads again each time keyboard jogging starts).
void ReadJogTriples(MachineContext* context, JogValues& values);
// Everything, triples included.
JogValues ReadJogValues(MachineContext* context);
// The modes and both triples; the triples alone (after the settings dialog).
void WriteJogValues(MachineContext* context, const JogValues& values);
void WriteJogTriples(MachineContext* context, const JogValues& values);

// "%g %g %g" without the locale's decimal sign, and its reading ("%lf %lf %lf"); false unless three numbers.
std::string FormatTriple(const std::array<double, 3>& values);
bool ParseTriple(const std::string& text, std::array<double, 3>& values);
