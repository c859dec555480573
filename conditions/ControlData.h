#pragma once
// The control-data dialog's values as texts and switches, without a window:
// loading them from the document, the output-time list rules, and the
// all-or-nothing store of OK.
#include "document/Document.h"

#include <string>
#include <vector>

struct RControlTexts {
    bool restart = false;
    bool logOutput = false;
    bool heat = false;
    std::string omegaQ;
    std::string heatCalcMethod;
    bool noFlow = false;
    bool autoDeltOn = false; // hidden controls, kept as loaded
    std::string autoDelt;
    std::string epsDif;
    int method = 0;
    std::string lmax;
    std::string omega;
    std::string eps;
    std::string steadyRate;
    std::string delt;
    std::string tend;
    bool intervalOn = false;        // "Time interval"
    std::string interval;           // magnitude of tgridA
    bool specify = false;           // "specify"
    std::vector<std::string> times; // the list's lines, ascending
};

// The controls as the dialog shows them for `doc`.
RControlTexts LoadControlTexts(const RDocument& doc);

// "Add" is offered for `text` only when "specify" is checked, the text is a
// number the document can store back, and no line already holds that
// number's text.
bool CanAddTime(const RControlTexts& c, const std::string& text);
// Inserts the number before the first greater line (at the end when none);
// returns the line index.
int AddTime(std::vector<std::string>& times, double value);

// OK: converts every text in the dialog's order; at the first that does not
// convert nothing of `doc` changes and false is returned. A number the
// document could not store back (its 15 digits round past the largest
// double) is refused the same way, with `unstorable` set.
bool StoreControlTexts(const RControlTexts& c, int uasCount, RDocument& doc,
                       bool* unstorable = nullptr);
