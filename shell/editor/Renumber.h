#pragma once
// Renumbering of an NC program: N words numbered, removed or kept, blanks between words inserted or
// removed, comments stripped on request, and the targets of sub-program returns (M99 P) kept pointing at
// the renumbered blocks. Line i gets the number start + i * increment whether or not it carries one.
//
//   RenumberOptions o;  o.start = 10;  o.increment = 10;
//   RenumberText({"G01 X1", "M30"}, o, "(;", labels, keep).text   // "N10 G01 X1\nN20 M30"

#include <functional>
#include <string>
#include <vector>

class AppProfile;

struct RenumberOptions {
    int nMode = 0;          // 0 renumber, 1 remove, 2 ignore the N words
    int start = 1;          // 0 .. 10000
    int increment = 1;      // 1 .. 10000
    int blankMode = 0;      // 0 insert, 1 remove, 2 ignore blanks
    bool stripComments = false;

    // "Defaults" of the user-interface settings file.
    void Load(const AppProfile& profile);
    void Save(AppProfile& profile) const;
};

struct RenumberResult {
    std::string text;        // the lines joined by "\n", no line end after the last
    bool changed = false;    // some line was rewritten
    bool stopped = false;    // the operator ended it at an unknown return target
    bool cancelled = false;  // the operator stopped it in the progress dialog (text holds the lines done)
};

// labelLine answers the line of an N label (-1 when unknown); keepUnknownReturn is asked when it is unknown
// (true keeps the number, false stops the renumbering). progress, when given, hears the percentage done
// after each line and answers false to cancel.
RenumberResult RenumberText(const std::vector<std::string>& lines, const RenumberOptions& options,
                            const std::string& delimiters, const std::function<int(int)>& labelLine,
                            const std::function<bool()>& keepUnknownReturn,
                            const std::function<bool(int percent)>& progress = {});
