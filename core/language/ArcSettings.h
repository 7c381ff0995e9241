#pragma once
// The machine settings arc preparation reads ("MinDist", "MaxArcRadiiDif", warnings treated as errors and the
// controller's small-arc option). Kept in the interpreter state too, for the arcs cutter compensation makes.
struct ArcSettings {
    double minDist = 0.0001;
    double maxRadiiDif = 0.002;
    bool warningsAreErrors = false;
    bool smallArcs = false;
    double smallArcLength = 0;
};
