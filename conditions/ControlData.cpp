/*
 * Converts the control values between the document and their text form, and maintains the list of
 * output times. Storing works in three stages: parse everything into locals, check that each
 * number can be stored back, then assign, so a refusal leaves the document as it was. Callers
 * should ask CanAddTime before AddTime, which checks neither the switch nor duplicates.
 */
#include "conditions/ControlData.h"

#include "platform/NumberFormat.h"

#include <cmath>

using platform::FloatToStr;
using platform::IntToStr;

RControlTexts LoadControlTexts(const RDocument& doc) {
    RControlTexts c;
    c.restart = doc.restart != 0;
    c.logOutput = doc.iprn != 0;
    c.heat = doc.heat;
    c.omegaQ = FloatToStr(doc.omegaQ);
    c.heatCalcMethod = IntToStr(doc.heatCalcMethod);
    c.noFlow = doc.noFlow;
    c.autoDeltOn = doc.autoDeltOn;
    c.autoDelt = IntToStr(doc.autoDelt);
    c.epsDif = FloatToStr(doc.epsDif);
    c.method = doc.method;
    c.lmax = IntToStr(doc.lmax);
    c.omega = FloatToStr(doc.omega);
    c.eps = FloatToStr(doc.eps);
    c.steadyRate = FloatToStr(doc.steadyRate);
    c.delt = FloatToStr(doc.delt);
    c.tend = FloatToStr(doc.tend);
    // One field holds both switch and size: the sign says on or off, the magnitude is the
    // interval. So -0.5 loads as off with the text for 0.5, and zero loads as off.
    c.intervalOn = doc.tgridA > 0;
    c.interval = FloatToStr(std::fabs(doc.tgridA));
    c.specify = doc.timeGridCount() > 0;
    for (double t : doc.timeGrid)
        c.times.push_back(FloatToStr(t));
    return c;
}

bool CanAddTime(const RControlTexts& c, const std::string& text) {
    if (!c.specify) return false;
    double v = 0;
    // A time the document could not store back is never listed.
    if (!platform::TryStrToFloat(text, v) || !platform::ReadsBackAsReal(v)) return false;
    // Comparing the formatted text makes different spellings of one number, such as 1 and 1.0,
    // count as the same line.
    const std::string form = FloatToStr(v);
    for (const std::string& line : c.times)
        if (line == form) return false;
    return true;
}

int AddTime(std::vector<std::string>& times, double value) {
    int at = static_cast<int>(times.size());
    for (int i = 0; i < static_cast<int>(times.size()); ++i) {
        double v = 0;
        // The strict comparison puts an equal value after the existing one: adding 2 to 1, 2, 3
        // returns index 2. Lines that do not convert are passed over.
        if (platform::TryStrToFloat(times[i], v) && v > value) {
            at = i;
            break;
        }
    }
    times.insert(times.begin() + at, FloatToStr(value));
    return at;
}

bool StoreControlTexts(const RControlTexts& c, int uasCount, RDocument& doc, bool* unstorable) {
    // Cleared first, so that false with this still unset means a text did not convert.
    if (unstorable) *unstorable = false;
    double delt = 0, tend = 0, omega = 0, eps = 0, steadyRate = 0, epsDif = 0, omegaQ = 0;
    double interval = 0;
    int lmax = 0, heatCalcMethod = 0, autoDelt = 0;
    using platform::TryStrToFloat;
    using platform::TryStrToInt;
    // Values that are switched off must convert too: an empty interval text refuses the store even
    // when intervalOn is false.
    if (!TryStrToFloat(c.delt, delt) || !TryStrToFloat(c.tend, tend) ||
        !TryStrToInt(c.lmax, lmax) || !TryStrToFloat(c.omega, omega) ||
        !TryStrToFloat(c.eps, eps) || !TryStrToFloat(c.steadyRate, steadyRate) ||
        !TryStrToFloat(c.epsDif, epsDif) || !TryStrToFloat(c.omegaQ, omegaQ) ||
        !TryStrToInt(c.heatCalcMethod, heatCalcMethod) || !TryStrToInt(c.autoDelt, autoDelt) ||
        !TryStrToFloat(c.interval, interval))
        return false;
    std::vector<double> grid;
    // With the switch off the grid stays empty, so storing drops times still listed in c.times and
    // does not check them.
    if (c.specify) {
        for (const std::string& line : c.times) {
            double v = 0;
            if (!TryStrToFloat(line, v)) return false;
            grid.push_back(v);
        }
    }
    bool storable = true;
    for (double v : {delt, tend, omega, eps, steadyRate, epsDif, omegaQ, interval})
        storable = storable && platform::ReadsBackAsReal(v);
    for (double v : grid)
        storable = storable && platform::ReadsBackAsReal(v);
    if (!storable) {
        if (unstorable) *unstorable = true;
        return false;
    }
    doc.delt = delt;
    doc.tend = tend;
    doc.lmax = lmax;
    doc.omega = omega;
    doc.eps = eps;
    doc.steadyRate = steadyRate;
    doc.epsDif = epsDif;
    doc.omegaQ = omegaQ;
    doc.heatCalcMethod = heatCalcMethod;
    doc.autoDelt = autoDelt;
    doc.autoDeltOn = c.autoDeltOn;
    // The inverse of loading: 0.5 switched off is stored as -0.5, which keeps the number for the
    // next load. A sign typed in the text is ignored.
    doc.tgridA = c.intervalOn ? std::fabs(interval) : -std::fabs(interval);
    if (doc.tgridA == 0) doc.tgridA = 0; // never a negative zero in the document
    doc.method = c.method;
    doc.heat = c.heat;
    doc.restart = c.restart ? 1 : 0;
    doc.iprn = c.logOutput ? 1 : 0;
    // The switch is kept only if heat or at least one scalar is left to compute; otherwise it is
    // stored as false.
    doc.noFlow = c.noFlow && (c.heat || uasCount > 0);
    doc.timeGrid = std::move(grid);
    return true;
}
