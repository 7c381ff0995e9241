#pragma once
// The building blocks of the benches' typical milling programs (set-up lines, passes, a drilling block), with
// values drawn from one fixed pseudo-random sequence: a program is the same on every run and every machine, so that
// a bench's figures stay comparable from one build to the next. Each bench puts the blocks together in its own
// order and gives the lines to its own sink (a line list, a program text, numbered lines).

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <utility>

class MillingProgramWriter {
public:
    explicit MillingProgramWriter(std::function<void(const char*)> add) : add_(std::move(add)) {}

    // The next value of the sequence, from lo to hi.
    double Random(double lo, double hi)
    {
        seed_ = seed_ * 1103515245u + 12345u;
        return lo + (hi - lo) * ((seed_ >> 8) & 0xFFFF) / 65535.0;
    }

    void Line(const char* text) { add_(text); }

    __attribute__((format(printf, 2, 3))) void Format(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(text_, sizeof text_, format, args);
        va_end(args);
        add_(text_);
    }

    // Plane, inches, no compensation or cycle, absolute; a change to one of the first `tools` tools (none when
    // 0); the work offset with the spindle on; the tool-length offset with the coolant on.
    void Opening(int tools)
    {
        Line("G17 G20 G40 G49 G80 G90 G94");
        if (tools > 0) Format("T%d M6 (tool change)", 1 + static_cast<int>(Random(0, tools)));
        Line("G54 G0 X0 Y0 S1200 M3");
        Line("G43 H1 Z0.1 M8");
    }

    // Down to the depth of pass `pass` (from 0), then a feed to a point of the part at a feed of its own.
    void PassDown(int pass)
    {
        Format("G1 Z%.4f F8.0", -0.05 * (pass + 1));
        Format("G1 X%.4f Y%.4f F%.1f", Random(0, 4), Random(0, 3), Random(10, 30));
    }

    // Up, six holes drilled, a peck-drilled one, the cycle, the coolant and the spindle off.
    void Drilling()
    {
        Line("G0 Z0.1");
        Line("G81 X1.0 Y1.0 Z-0.25 R0.1 F6.0");
        for (int hole = 0; hole < 6; ++hole) Format("X%.4f Y%.4f", Random(0, 4), Random(0, 3));
        Line("G83 X2.0 Y2.0 Z-0.75 R0.1 Q0.125 F5.0");
        Line("G80 G0 Z1.0 M9");
        Line("M5");
    }

private:
    std::function<void(const char*)> add_;
    unsigned seed_ = 12345;
    char text_[112];
};
