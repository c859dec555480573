// Arbitrary text through the equation language: the lexer, compilation into
// a solver-like evaluator with every group run on bound values, and
// compile_and_go of each line in a result host.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "equation/EquationEval.h"
#include "equation/Lexer.h"

namespace {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    std::string token;
    int code = 0;
    for (int pos = 0; pos >= 0 && pos < static_cast<int>(text.size());) {
        const int next = getToken(text, pos, token, code);
        if (next <= pos) __builtin_trap(); // the lexer must always advance
        pos = next;
    }

    const auto lines = splitLines(text);

    // Solver-like host: every reserved name bound, two scalars, one array.
    double values[96] = {};
    double elements[6][4] = {};
    REquationEval ev(10, 100);
    const struct {
        const char* name;
        int code;
        int size;
    } names[] = {{"time", 1, 0},       {"x", 2, 0},       {"y", 3, 0},     {"u", 4, 0},
                 {"v", 5, 0},          {"p", 6, 0},       {"rho", 7, 0},   {"mu", 8, 0},
                 {"epsilon", 9, 0},    {"force", 10, 2},  {"S", 11, 0},    {"T", 12, 0},
                 {"lambda", 13, 0},    {"Cp", 14, 0},     {"H", 15, 0},    {"q", 16, 0},
                 {"phi", 17, 2},       {"cphi", 18, 2},   {"Sphi", 19, 2}, {"dphidx", 63, 2},
                 {"dphidy", 64, 2},    {"region", 20, 0}, {"dudx", 23, 0}, {"dudy", 24, 0},
                 {"dvdx", 25, 0},      {"dvdy", 26, 0},   {"dpdx", 61, 0}, {"dpdy", 62, 0},
                 {"divgradrho", 65, 0}};
    int arrayNo = 0;
    for (const auto& n : names) {
        ev.DefineReservedName(n.name, n.code, n.size);
        if (n.size == 0) {
            values[n.code] = 0.5 * n.code;
            ev.SetVariableAddress(n.code, 0, &values[n.code]);
        } else {
            for (int k = 1; k <= n.size; ++k)
                ev.SetVariableAddress(n.code, k, &elements[arrayNo][k]);
            ++arrayNo;
        }
    }
    const int allowed[10] = {7, 8, 9, 10, 11, 13, 15, 16, 18, 19};
    for (int g = 0; g < 10; ++g)
        ev.SetAllowedCode(g, allowed[g]);
    ev.abortFlag = 0;
    ev.currentGroup = size > 0 ? data[0] % 10 : 0;
    ev.regarray("arr", 3);
    ev.compile(lines);
    // Hosts run only groups without errors; run every group anyway, which
    // must be refused or run safely.
    for (int g = 0; g < 10; ++g) {
        ev.currentGroup = g;
        ev.calculate();
        if (ev.stackPointer < 0 || ev.stackPointer > REquationEval::kStackSize) __builtin_trap();
    }

    // Result host: each line as a parenthesised expression and as written.
    REquationEval result(1, 100);
    double T = 300;
    result.DefineReservedName("T", 12, 0);
    result.SetVariableAddress(12, 0, &T);
    result.DefineReservedName("unbound", 13, 0);
    result.SetAllowedCode(0, 0);
    result.currentGroup = 0;
    result.regarray("A", 4);
    size_t count = 0;
    for (const auto& line : lines) {
        if (++count > 64) break;
        result.compile_and_go("(" + line + ")");
        result.compile_and_go(line);
    }
    return 0;
}
