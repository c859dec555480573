// Statements, precedence, error codes and the byte code of the compiler.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "equation/EquationEval.h"
#include "eval_host_support.h"

namespace {

using Lines = std::vector<std::string>;
using Bytes = std::vector<int8_t>;

TEST(Reserved, DefineReturnCodes) {
    REquationEval ev(1, 100);
    EXPECT_EQ(ev.DefineReservedName("time", 1, 0), 0);
    EXPECT_EQ(ev.DefineReservedName("TIME", 2, 0), 1);
    EXPECT_EQ(ev.reserved.size(), 1u);
    EXPECT_EQ(ev.reserved[0].name, "TIME");
    for (int bad : {0, 31, 45, 60, 91, -1})
        EXPECT_EQ(ev.DefineReservedName("z", bad, 0), 2) << bad;
    EXPECT_EQ(ev.DefineReservedName("z", 61, 0), 0);
    EXPECT_EQ(ev.DefineReservedName("w", 90, 3), 0);
    EXPECT_EQ(ev.reservedSize[90], 3);
    EXPECT_EQ(ev.reservedAddress[90].size(), 4u);
    EXPECT_EQ(ev.reserved.size(), 3u);
}

TEST(Reserved, BindingAndCaseInsensitiveNames) {
    SolverHost h;
    h.cell.T = 20;
    h.compile(0, {"RHO = t + Rho*0 + 1"});
    EXPECT_EQ(h.ev.errorCount, 0);
    EXPECT_EQ(h.run(0), 0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 21);
    // Rebinding for a single evaluation, then restoring.
    double other = 100;
    double* saved = h.ev.GetVariableAddress(12, 0);
    EXPECT_EQ(saved, &h.cell.T);
    h.ev.SetVariableAddress(12, 0, &other);
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 101);
    h.ev.SetVariableAddress(12, 0, saved);
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 21);
    // Out-of-range slots are ignored rather than written past the table.
    h.ev.SetVariableAddress(12, 5, &other);
    h.ev.SetVariableAddress(40, 0, &other);
    EXPECT_EQ(h.ev.GetVariableAddress(12, 5), nullptr);
    EXPECT_EQ(h.ev.GetVariableAddress(95, 0), nullptr);
}

TEST(Reserved, HostsResolveTheirOwnCodes) {
    double field = 1, segment = 2;
    REquationEval f(1, 100), s(1, 100);
    f.DefineReservedName("dudx", 23, 0);
    s.DefineReservedName("dudx", 27, 0);
    f.SetVariableAddress(23, 0, &field);
    s.SetVariableAddress(27, 0, &segment);
    EXPECT_EQ(f.compile_and_go("(DUDX*10)"), 0);
    EXPECT_DOUBLE_EQ(f.stack[1], 10);
    EXPECT_EQ(s.compile_and_go("(dudx*10)"), 0);
    EXPECT_DOUBLE_EQ(s.stack[1], 20);
    ASSERT_FALSE(f.groups[0].code.empty());
    EXPECT_EQ(f.groups[0].code[0], 23);
    EXPECT_EQ(s.groups[0].code[0], 27);
}

TEST(Reserved, ScalarNamesOnlyWithScalars) {
    SolverHost h; // no user-added scalars: phi is an undefined local variable
    h.compile(8, {"a = phi{1}"});
    EXPECT_EQ(h.ev.errorCount, 1);
    SolverHost h2(2);
    h2.cell.phi[2] = 3;
    h2.compile(8, {"cphi{2} = phi{2}*2", "cphi{1} = 1"});
    EXPECT_EQ(h2.ev.errorCount, 0);
    h2.run(8);
    EXPECT_DOUBLE_EQ(h2.cell.cphi[2], 6);
    EXPECT_DOUBLE_EQ(h2.cell.cphi[1], 1);
}

TEST(Operand, PutaddEncoding) {
    REquationEval ev(1, 100);
    ev.currentGroup = 0;
    auto& code = ev.groups[0].code;
    struct Case {
        int value;
        Bytes bytes;
    };
    const Case cases[] = {{0, {-1}},
                          {5, {-6}},
                          {99, {-100}},
                          {100, {1, -2}},
                          {123, {24, -2}},
                          {10000, {1, 1, -2}},
                          {2147483647, {48, 37, 49, 48, -22}}};
    for (const auto& c : cases) {
        code.assign({51});
        EXPECT_EQ(ev.putadd(c.value, 1), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(Bytes(code.begin() + 1, code.end()), c.bytes) << c.value;
        int pos = 0;
        EXPECT_EQ(ev.getadd(pos), c.value);
        EXPECT_EQ(pos, static_cast<int>(c.bytes.size()));
    }
    // Inserting moves what follows.
    code.assign({53, 33});
    ev.putadd(123, 1);
    EXPECT_EQ(code, (Bytes{53, 24, -2, 33}));
    // Fixed width keeps leading zero digits.
    code.clear();
    EXPECT_EQ(ev.putaddEx(5, 0, 3), 0);
    EXPECT_EQ(code, (Bytes{6, 1, -1}));
    EXPECT_EQ(ev.putaddEx(5, 0, 6), 1);
    EXPECT_EQ(ev.putaddEx(10000, 0, 2), 1);
    EXPECT_EQ(ev.putaddEx(9999, 0, 2), 0);
    EXPECT_EQ(Bytes(code.begin(), code.begin() + 2), (Bytes{100, -100}));
    // A malformed operand (running off the end) reads as -1.
    code.assign({53, 5, 7});
    int pos = 0;
    EXPECT_EQ(ev.getadd(pos), -1);
}

TEST(Compiler, ByteCodeOfAssignments) {
    SolverHost h;
    h.compile(0, {"rho = 2*T"});
    EXPECT_EQ(h.ev.groups[0].code, (Bytes{53, -2, 12, 33, 121, 7}));
    EXPECT_EQ(h.ev.constantPool, (std::vector<double>{2.0}));
    h.compile(3, {"force{2} = -9.8*rho"});
    // sign: constant 0, 9.8, rho, *, -, store force element 2
    EXPECT_EQ(h.ev.groups[3].code, (Bytes{53, -3, 53, -4, 7, 33, 32, 121, 10, -3}));
    EXPECT_DOUBLE_EQ(h.ev.constantPool[1], 0.0);
    EXPECT_DOUBLE_EQ(h.ev.constantPool[2], 9.8);
    h.compile(1, {"a = 1", "GLOBAL::g = a", "mu = MAX(a, g)"});
    // a is variable 1, the GLOBAL is 2, g in the third statement a new local 3.
    EXPECT_EQ(h.ev.groups[1].code,
              (Bytes{53, -5, 121, 52, -2, 52, -2, 121, 54, -3, 52, -2, 52, -4, 51, 7, 121, 8}));
    ASSERT_EQ(h.ev.localVar.size(), 3u);
    EXPECT_EQ(h.ev.localVar[0].name, "E001:a");
    EXPECT_EQ(h.ev.localVar[1].name, "G000:g");
    EXPECT_EQ(h.ev.localVar[2].name, "E001:g");
    EXPECT_EQ(h.ev.warningCount, 1);
}

TEST(Compiler, IfBlockJumpsAndPositions) {
    SolverHost h;
    h.compile(0, {"%IF:T>300", "rho = 1", "%ELSE", "rho = 2", "%ENDIF"});
    ASSERT_EQ(h.ev.errorCount, 0);
    // Hand-derived: the %ELSE skip gets distance 4 (to the end), the %IF jump
    // distance 6 (to the else branch); operands inserted at 10, then at 5.
    EXPECT_EQ(h.ev.groups[0].code,
              (Bytes{12, 53, -2, 37, 103, -7, 53, -3, 121, 7, 101, -5, 53, -4, 121, 7}));
    ASSERT_EQ(h.ev.compileList.size(), 5u);
    const int expected[] = {0, 6, 10, 12, 16};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(h.ev.compileList[i].codePos, expected[i]) << i;
        EXPECT_EQ(h.ev.compileList[i].line, i);
    }
    for (double T : {400.0, 300.0, 200.0}) {
        h.cell.T = T;
        h.run(0);
        EXPECT_DOUBLE_EQ(h.cell.rho, T > 300 ? 1 : 2) << T;
    }
}

struct ValueCase {
    std::string expr;
    double value;
};

class ExpressionValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ExpressionValue, Evaluates) {
    SolverHost h;
    h.cell.T = 300;
    h.cell.rho = -1;
    h.compile(0, {"rho = " + GetParam().expr});
    ASSERT_EQ(h.ev.errorCount, 0) << (h.ev.message.empty() ? "" : h.ev.message.back());
    EXPECT_EQ(h.run(0), 0);
    EXPECT_EQ(h.ev.stackPointer, 0);
    EXPECT_NEAR(h.cell.rho, GetParam().value, 1e-12 * std::fabs(GetParam().value) + 1e-300)
        << GetParam().expr;
}

INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionValue,
    ::testing::Values(ValueCase{"-2**2", -4}, ValueCase{"2**3**2", 64}, ValueCase{"2^3^2", 64},
                      ValueCase{"2*(-3)", -6}, ValueCase{"2+3*4", 14}, ValueCase{"10-4-3", 3},
                      ValueCase{"8/4/2", 1}, ValueCase{"-3+5", 2}, ValueCase{"+3*2", 6},
                      ValueCase{"(2+3)*4", 20}, ValueCase{"-(2+3)", -5},
                      ValueCase{"1 < 2 & 3 < 4", 1}, ValueCase{"1 + 2 > 2", 1},
                      ValueCase{"1 | 0 & 0", 0}, // OR and AND share a priority
                      ValueCase{"2*3 = 6", 1}, ValueCase{"T >= 300", 1}, ValueCase{"T => 301", 0},
                      ValueCase{"T <= 300", 1}, ValueCase{"T =< 299", 0}, ValueCase{"T <> 300", 0},
                      ValueCase{"T >< 1", 1}, ValueCase{"T < 300", 0}, ValueCase{"T > 299.5", 1},
                      ValueCase{"1 2", 12}, ValueCase{"1.5D-3*2", 3e-3},
                      ValueCase{".5+3.E2", 300.5}, ValueCase{"1E-400", 0.0},
                      ValueCase{"MAX(1, 2)", 2}, ValueCase{"MIN(T, 2*T)/3", 100},
                      ValueCase{"ABS(-2)*ABS(2)", 4}, ValueCase{"(((((((((1)))))))))", 1},
                      ValueCase{"-(-(-1))", -1}));

struct ErrorCase {
    std::string expr;
    int code;
};

class ExpressionError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExpressionError, ReportsCode) {
    SolverHost h;
    const std::string statement = "rho = " + GetParam().expr;
    h.compile(0, {statement});
    EXPECT_EQ(h.ev.errorCount, 1) << statement;
    ASSERT_GE(h.ev.message.size(), 2u);
    std::string raw = statement; // the raw text loses trailing blanks
    while (!raw.empty() && raw.back() == ' ')
        raw.pop_back();
    EXPECT_EQ(h.ev.message[h.ev.message.size() - 2], raw);
    EXPECT_EQ(h.ev.message.back(),
              "(E) Illegal equation (code:" + std::to_string(GetParam().code) + ")");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ExpressionError,
    ::testing::Values(ErrorCase{"2*-3", 1}, ErrorCase{"2 (3)", 1}, ErrorCase{"*2", 1},
                      ErrorCase{"(1,2)", 8}, ErrorCase{"MAX(1,2,3)", 8}, ErrorCase{"MAX(1)", 8},
                      ErrorCase{"SQRT(1,2)", 8}, ErrorCase{"FOO(1)", 6}, ErrorCase{"", 6},
                      ErrorCase{"1 +", 6}, ErrorCase{"(1", 5}, ErrorCase{"SIN(1", 5},
                      ErrorCase{"1)", 4}, ErrorCase{"1,2", 4}, ErrorCase{"force{3}", 7},
                      ErrorCase{"force", 7}, ErrorCase{"force{1", 7}, ErrorCase{"1 {", 12},
                      ErrorCase{".", 12}, ErrorCase{"1 : 2", 12}, ErrorCase{"GLOBAL::3", 12},
                      ErrorCase{"2 % 3", 12}, ErrorCase{"()", 1}, ErrorCase{"(,)", 1},
                      // Number texts that do not convert.
                      ErrorCase{"1.5.3", 2}, ErrorCase{"1E+", 2}, ErrorCase{"1E400", 2},
                      ErrorCase{"2*1e5.5", 2}));

TEST(Compiler, AssignmentTargets) {
    SolverHost h;
    h.compile(0, {"rho = 1000 # water"});
    EXPECT_EQ(h.ev.errorCount, 0);
    h.compile(1, {"rho = 1000 # water"});
    EXPECT_EQ(h.ev.errorCount, 1);
    EXPECT_EQ(h.ev.message,
              (std::vector<std::string>{"rho = 1000 # water", "(E) Invalid assignment :rho"}));

    h.compile(3, {"force{1} = 0", "force{2} = -9.8*rho"});
    EXPECT_EQ(h.ev.errorCount, 0);
    h.cell.rho = 2;
    h.run(3);
    EXPECT_DOUBLE_EQ(h.cell.force[1], 0);
    EXPECT_DOUBLE_EQ(h.cell.force[2], -19.6);
    for (const char* bad : {"force = 0", "force{3} = 0", "force{0} = 0", "force{x} = 0"}) {
        h.compile(3, {bad});
        EXPECT_EQ(h.ev.message, (std::vector<std::string>{bad, "(E) Invalid subscript :force"}));
    }
    for (int g = 0; g < 10; ++g) {
        h.compile(g, {"x = y"});
        EXPECT_EQ(h.ev.message, (std::vector<std::string>{"x = y", "(E) Invalid assignment :x"}));
    }
    struct Case {
        std::string statement, message;
    };
    const Case cases[] = {
        {"1 = rho", "(E) Invalid assignment :1"},
        {"SQRT(2) = 1", "(E) Invalid assignment :SQRT"},
        {"+ = 1", "(E) Invalid assignment :+"},
        {"a 1", "(E) Syntax error"},
        {"a", "(E) Syntax error"},
        {"GLOBAL::g 1", "(E) Syntax error"},
        {"GLOBAL::=1", "(E) Syntax error"},
        {"rho == 1", "(E) Illegal equation (code:1)"},
        {"rho > 1", "(E) Syntax error"},
        {": x", "(E) Syntax error"},
        {"%FOO", "(E) Syntax error"},
        {"%", "(E) Syntax error"},
        {"%IF T>3", "(E) Syntax error"},
        {"%PRINT 1", "(E) Syntax error"},
        {"%PRINT:", "(E) Illegal equation (code:6)"},
        {"%ELSE 1", "(E) Syntax error"},
        {"%ENDIF:", "(E) Syntax error"},
    };
    for (const auto& c : cases) {
        h.compile(0, {c.statement});
        EXPECT_EQ(h.ev.errorCount, 1) << c.statement;
        EXPECT_EQ(h.ev.message, (std::vector<std::string>{c.statement, c.message}));
    }
}

// Messages echo the statement and the name at fault; a huge one is cut to a
// readable length that still says how long it was.
TEST(Compiler, LongInputIsEchoedCut) {
    SolverHost h;
    auto cut = [](const std::string& text, size_t keep) {
        return text.substr(0, keep) + " ... (" + std::to_string(text.size()) +
               " characters in all)";
    };
    // An error echoes the statement (first message line).
    const std::string sum = "1 = " + std::string(100000, 'z');
    const std::string accents = "1 = " + std::string(195, 'x') + "\xC3\xA9\xC3\xA9";
    const struct {
        std::string statement, echoed;
    } errors[] = {
        {sum, cut(sum, 200)},
        // A cut never splits a character: the first accented letter would
        // straddle it.
        {accents, cut(accents, 199)},
        // Up to the limit nothing is cut.
        {"a " + std::string(198, 'b'), "a " + std::string(198, 'b')},
    };
    for (const auto& c : errors) {
        h.compile(0, {c.statement});
        EXPECT_EQ(h.ev.errorCount, 1);
        ASSERT_EQ(h.ev.message.size(), 2u) << h.ev.message.front().substr(0, 120);
        EXPECT_EQ(h.ev.message[0], c.echoed) << c.statement.substr(0, 40);
        EXPECT_LE(h.ev.message[1].size(), 250u);
    }
    // A warning echoes the name.
    const std::string name(300, 'q');
    h.compile(0, {"rho = " + name});
    EXPECT_EQ(h.ev.message,
              std::vector<std::string>{cut("(W) Refer undefined variable :" + name, 200)});
}

TEST(Compiler, UndefinedVariableWarns) {
    SolverHost h;
    h.cell.rho = 5;
    h.compile(0, {"rho = a*2"});
    EXPECT_EQ(h.ev.errorCount, 0);
    EXPECT_EQ(h.ev.warningCount, 1);
    EXPECT_EQ(h.ev.message, (std::vector<std::string>{"(W) Refer undefined variable :a"}));
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 0);
    // Assigned first: no warning, even when it reads itself.
    h.compile(1, {"b = b + 1", "mu = b"});
    EXPECT_EQ(h.ev.warningCount, 0);
    h.run(1);
    h.run(1);
    EXPECT_DOUBLE_EQ(h.cell.mu, 2);
}

TEST(Compiler, WarningLinesStopBelowMaxWarning) {
    REquationEval ev(1, 3);
    ev.compile({"z = a + b + c + d"});
    EXPECT_EQ(ev.warningCount, 4);
    EXPECT_EQ(ev.message, (std::vector<std::string>{"(W) Refer undefined variable :a",
                                                    "(W) Refer undefined variable :b"}));
}

TEST(Compiler, GlobalsAreSharedLocalsAreNot) {
    SolverHost h;
    h.compile(4, {"GLOBAL::g = 2.5", "S = 0"});
    h.compile(0, {"rho = GLOBAL::G * 2"});
    EXPECT_EQ(h.ev.warningCount, 0);
    h.compile(5, {"a = 1", "lambda = a"});
    h.compile(6, {"H = a"});
    EXPECT_EQ(h.ev.warningCount, 1);
    EXPECT_EQ(h.ev.message, (std::vector<std::string>{"(W) Refer undefined variable :a"}));
    h.run(4);
    h.run(0);
    h.run(5);
    h.run(6);
    EXPECT_DOUBLE_EQ(h.cell.rho, 5);
    EXPECT_DOUBLE_EQ(h.cell.lambda, 1);
    EXPECT_DOUBLE_EQ(h.cell.H, 0);
    // The run road finds the GLOBAL by name; its value is read by position.
    int index = 0;
    EXPECT_EQ(h.ev.getglobal("g", index), 0);
    EXPECT_DOUBLE_EQ(h.ev.localVar[index - 1].value, 2.5);
    EXPECT_EQ(h.ev.localVar[index - 1].name, "G000:g"); // case as first written
    h.ev.localVar[index - 1].value = 4;
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 8);
    EXPECT_EQ(h.ev.getglobal("newone", index), 1);
    EXPECT_EQ(index, static_cast<int>(h.ev.localVar.size()));
    // A reserved name bound to a GLOBAL's value stays valid as variables grow.
    h.ev.SetVariableAddress(12, 0, &h.ev.localVar[0].value);
    for (int i = 0; i < 1000; ++i)
        h.ev.getglobal("v" + std::to_string(i), index);
    h.compile(7, {"q = T"});
    h.run(7);
    EXPECT_DOUBLE_EQ(h.cell.q, 4);
}

TEST(Compiler, ContinuationLines) {
    SolverHost h;
    h.compile(0, {"rho = 1 + &", "  2 # two"});
    EXPECT_EQ(h.ev.errorCount, 0);
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 3);
    ASSERT_EQ(h.ev.compileList.size(), 1u);
    EXPECT_EQ(h.ev.compileList[0].text, "rho = 1 + &\r\n  2 # two");

    h.compile(0, {"rho = ab &", "c"});
    EXPECT_EQ(h.ev.message, (std::vector<std::string>{"(W) Refer undefined variable :abc"}));

    // A comment or blank line ends a continued statement like any other line.
    h.compile(0, {"rho = 1 &", "# nothing more", "rho = rho + 1"});
    EXPECT_EQ(h.ev.errorCount, 0);
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 2);

    // White space goes everywhere, also inside names and numbers.
    h.compile(0, {"r h o = 1 0 0 0 . 5"});
    EXPECT_EQ(h.ev.errorCount, 0);
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 1000.5);
}

// A statement continued past the group's last line used to vanish without a
// word (the group compiled, and ran without it): it is a syntax error with
// the statement's raw lines, and it is listed.
struct Unfinished {
    Lines lines;
    std::string raw; // the message's echo of the statement; empty: no error
    size_t listed;   // compileList entries
};

class UnfinishedStatement : public ::testing::TestWithParam<Unfinished> {};

TEST_P(UnfinishedStatement, IsASyntaxError) {
    const Unfinished& c = GetParam();
    SolverHost h;
    h.compile(1, c.lines);
    if (c.raw.empty()) {
        EXPECT_EQ(h.ev.errorCount, 0);
        EXPECT_TRUE(h.ev.message.empty());
    } else {
        EXPECT_EQ(h.ev.errorCount, 1);
        EXPECT_EQ(h.ev.message, (Lines{c.raw, "(E) Syntax error"}));
        ASSERT_FALSE(h.ev.compileList.empty());
        EXPECT_EQ(h.ev.compileList.back().text, c.raw);
    }
    EXPECT_EQ(h.ev.compileList.size(), c.listed);
}

INSTANTIATE_TEST_SUITE_P(
    Compiler, UnfinishedStatement,
    ::testing::Values(Unfinished{{"mu=0.01 &"}, "mu=0.01 &", 1},
                      Unfinished{{"mu = 1", "mu = 5 &"}, "mu = 5 &", 2},
                      Unfinished{{"mu = 1 + &", "  2 &  "}, "mu = 1 + &\r\n  2 &", 1},
                      Unfinished{{"mu = 1 &", "", "# done &"}, "", 2},
                      Unfinished{{"mu = 1 &", "2", "x = 3 & # more"}, "x = 3 & # more", 2},
                      // Nothing left unfinished: a lone mark continues an empty statement.
                      Unfinished{{"mu = 1", "&"}, "", 1}));

// After a block's %ELSE no branch may follow: %ELSEIF or a second %ELSE made
// branches that could never run (the first %ELSE's branch ran instead).
struct AfterElse {
    Lines lines;
    std::string bad; // the offending line; empty: no error
};

class BranchAfterElse : public ::testing::TestWithParam<AfterElse> {};

TEST_P(BranchAfterElse, IsASyntaxError) {
    const AfterElse& c = GetParam();
    SolverHost h;
    h.compile(0, c.lines);
    if (c.bad.empty()) {
        EXPECT_EQ(h.ev.errorCount, 0) << (h.ev.message.empty() ? "" : h.ev.message.back());
    } else {
        EXPECT_EQ(h.ev.errorCount, 1);
        EXPECT_EQ(h.ev.message, (Lines{c.bad, "(E) Syntax error"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Compiler, BranchAfterElse,
    ::testing::Values(
        AfterElse{{"%IF:T<200", "rho=1", "%ELSE", "rho=2", "%ELSEIF:T>300", "rho=3", "%ENDIF"},
                  "%ELSEIF:T>300"},
        AfterElse{{"%IF:T<200", "rho=1", "%ELSE", "rho=2", "%else", "rho=3", "%ENDIF"}, "%else"},
        AfterElse{
            {"%IF:T<200", "rho=1", "%ELSEIF:T<300", "rho=2", "%ELSE", "%ELSEIF:T>0", "%ENDIF"},
            "%ELSEIF:T>0"},
        // A block inside the %ELSE branch has branches of its own.
        AfterElse{{"%IF:T<200", "rho=1", "%ELSE", "%IF:x>0", "rho=2", "%ELSEIF:x<0", "rho=3",
                   "%ELSE", "rho=4", "%ENDIF", "%ENDIF"},
                  ""},
        // After the inner block's end the outer block's %ELSE is still open.
        AfterElse{{"%IF:T<200", "%IF:x>0", "rho=1", "%ELSE", "rho=2", "%ENDIF", "%ELSE", "rho=3",
                   "%ENDIF"},
                  ""},
        AfterElse{{"%IF:T<200", "%IF:x>0", "rho=1", "%ELSE", "rho=2", "%ENDIF", "%ELSE", "rho=3",
                   "%ELSE", "rho=4", "%ENDIF"},
                  "%ELSE"}));

// Name lookup keeps the list's rules: case-insensitive, first of equal names,
// reserved names before variables, one variable per group prefix and one
// GLOBAL for all groups, whatever the host did to the list in between.
// The reference is a search of the list from the front.
int firstSlot(const REquationEval& ev, const std::string& fullName) {
    auto upper = [](std::string t) {
        for (char& c : t)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return t;
    };
    for (size_t i = 0; i < ev.localVar.size(); ++i)
        if (upper(ev.localVar[i].name) == upper(fullName)) return static_cast<int>(i) + 1;
    return 0;
}

TEST(NameLookup, SlotsFollowTheListRules) {
    SolverHost h;
    h.compile(
        1, {"Alpha = 1", "ALPHA = alpha + 1", "GLOBAL::alpha = 5", "mu = aLpHa + Global::ALPHA"});
    EXPECT_EQ(h.ev.errorCount + h.ev.warningCount, 0);
    ASSERT_EQ(h.ev.localVar.size(), 2u);
    EXPECT_EQ(h.ev.localVar[0].name, "E001:Alpha"); // as first written
    EXPECT_EQ(h.ev.localVar[1].name, "G000:alpha");
    h.run(1);
    EXPECT_DOUBLE_EQ(h.cell.mu, 7);
    // Recompiling finds the same slots.
    const std::vector<int8_t> code = h.ev.groups[1].code;
    h.compile(
        1, {"Alpha = 1", "ALPHA = alpha + 1", "GLOBAL::alpha = 5", "mu = aLpHa + Global::ALPHA"});
    EXPECT_EQ(h.ev.groups[1].code, code);
    EXPECT_EQ(h.ev.localVar.size(), 2u);
    // Reserved names are not variables, in any case; a longer name is.
    h.compile(0, {"RHO = 1", "Rho1 = 2", "rho = rHo + RHO1", "MU = 1"});
    EXPECT_EQ(h.ev.errorCount, 1);
    EXPECT_EQ(h.ev.message.back(), "(E) Invalid assignment :MU");
    EXPECT_EQ(h.ev.localVar.size(), 3u);
    EXPECT_EQ(h.ev.localVar[2].name, "E000:Rho1");
    // Another group has its own.
    h.compile(5, {"alpha = 3", "lambda = GLOBAL::Alpha + ALPHA"});
    EXPECT_EQ(h.ev.localVar.back().name, "E005:alpha");
    h.run(5);
    EXPECT_DOUBLE_EQ(h.cell.lambda, 8);
    int index = 0;
    for (const char* name : {"alpha", "ALPHA", "Alpha"}) {
        EXPECT_EQ(h.ev.getglobal(name, index), 0);
        EXPECT_EQ(index, firstSlot(h.ev, std::string("G000:") + name));
        h.ev.currentGroup = 1;
        EXPECT_EQ(h.ev.getvar(name, index), 0);
        EXPECT_EQ(index, 1);
        EXPECT_EQ(h.ev.regvar(name, index, 9.0), 0);
        EXPECT_EQ(index, 1);
        EXPECT_DOUBLE_EQ(h.ev.localVar[0].value, 2.0);
    }
}

TEST(NameLookup, FollowsWhatTheHostDidToTheList) {
    SolverHost h;
    int index = 0;
    h.ev.getglobal("a", index);
    // Entries the host appends itself, a duplicate among them: the first wins.
    h.ev.localVar.push_back({"G000:B", 1.0});
    h.ev.localVar.push_back({"G000:b", 2.0});
    EXPECT_EQ(h.ev.getglobal("b", index), 0);
    EXPECT_EQ(index, 2);
    // An entry renamed in place.
    h.ev.localVar[1].name = "G000:c";
    EXPECT_EQ(h.ev.getglobal("b", index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(h.ev.getglobal("C", index), 0);
    EXPECT_EQ(index, 2);
    // A shorter list.
    h.ev.localVar.resize(1);
    EXPECT_EQ(h.ev.getglobal("c", index), 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(h.ev.getglobal("A", index), 0);
    EXPECT_EQ(index, 1);
    // A whole list copied into another evaluator, as the solver's lanes do.
    REquationEval copy(10, 100);
    copy.localVar = h.ev.localVar;
    EXPECT_EQ(copy.getglobal("C", index), 0);
    EXPECT_EQ(index, 2);
}

TEST(NameLookup, ManyNamesKeepTheirSlots) {
    SolverHost h;
    Lines lines;
    const int n = 3000;
    for (int i = 0; i < n; ++i)
        lines.push_back("v" + std::to_string(i) + " = V" + std::to_string(i / 2) + " + 1");
    lines.push_back("mu = v" + std::to_string(n - 1));
    h.compile(1, lines);
    EXPECT_EQ(h.ev.errorCount, 0);
    EXPECT_EQ(h.ev.warningCount, 0); // every name read was made before
    ASSERT_EQ(h.ev.localVar.size(), static_cast<size_t>(n));
    int index = 0;
    h.ev.currentGroup = 1;
    for (int i = n - 1; i >= 0; i -= 7) {
        const std::string name = (i % 2 ? "V" : "v") + std::to_string(i);
        EXPECT_EQ(h.ev.getvar(name, index), 0);
        EXPECT_EQ(index, i + 1);
        EXPECT_EQ(index, firstSlot(h.ev, "E001:" + name));
    }
    // v0 = v0 + 1 = 1, v1 = 2, then one more for each halving of i.
    h.run(1);
    EXPECT_DOUBLE_EQ(h.cell.mu, std::floor(std::log2(n - 1)) + 2);
}

TEST(Compiler, BlankGroup) {
    SolverHost h;
    h.cell.rho = 7;
    h.compile(0, {});
    EXPECT_TRUE(h.ev.groups[0].code.empty());
    h.compile(0, {"", "   # nothing", "\t"});
    EXPECT_EQ(h.ev.errorCount + h.ev.warningCount, 0);
    EXPECT_TRUE(h.ev.groups[0].code.empty());
    EXPECT_EQ(h.ev.compileList.size(), 3u);
    EXPECT_EQ(h.run(0), 0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 7);
}

TEST(Compiler, IfElseIfElse) {
    SolverHost h;
    const Lines lines = {"%IF: T < 0",      "  rho = 1",    "%ELSEIF: T < 10", "  rho = 2",
                         "%ELSEIF: T < 20", "  %IF: x > 0", "    rho = 3",     "  %ELSE",
                         "    rho = 4",     "  %ENDIF",     "%ELSE",           "  rho = 5",
                         "%endif",          "mu = rho * 10"};
    h.compile(0, lines);
    EXPECT_EQ(h.ev.errorCount, 1); // mu is not the density group's target
    h.ev.SetAllowedCode(0, 7);
    h.compile(0, Lines(lines.begin(), lines.end() - 1));
    ASSERT_EQ(h.ev.errorCount, 0) << h.ev.message.back();
    struct Case {
        double T, x, rho;
    };
    for (const Case c : {Case{-5, 0, 1}, Case{0, 0, 2}, Case{9.9, 1, 2}, Case{15, 1, 3},
                         Case{15, -1, 4}, Case{20, 1, 5}, Case{100, -1, 5}}) {
        h.cell.T = c.T;
        h.cell.x = c.x;
        h.cell.rho = 0;
        EXPECT_EQ(h.run(0), 0);
        EXPECT_DOUBLE_EQ(h.cell.rho, c.rho) << c.T << " " << c.x;
        EXPECT_EQ(h.ev.stackPointer, 0);
    }
}

TEST(Compiler, ConditionThreshold) {
    SolverHost h;
    h.compile(0, {"rho = 0", "%IF: T", "rho = 1", "%ENDIF"});
    h.cell.T = 0.5;
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 1);
    h.cell.T = 0.49;
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 0);
}

TEST(Compiler, BlockErrors) {
    SolverHost h;
    h.compile(0, {"%ENDIF"});
    EXPECT_EQ(h.ev.errorCount, 1);
    EXPECT_EQ(h.ev.message,
              (std::vector<std::string>{"%ENDIF", "(E) %ELSE/%ELSEIF/%ENDIF without %IF"}));
    h.compile(0, {"%IF:T>300", "rho = 1"});
    EXPECT_EQ(h.ev.errorCount, 1);
    EXPECT_EQ(h.ev.message, (std::vector<std::string>{"(E) Unclosed %IF"}));
    // A group with errors is not meant to run; if a host runs it anyway the
    // incomplete jump is refused rather than followed.
    EXPECT_EQ(h.run(0), 1);
    h.compile(0, {"%ELSE"});
    EXPECT_EQ(h.ev.message, (std::vector<std::string>{"(E) Unclosed %IF"}));
    h.compile(0, {"%IF: (1", "rho = 1", "%ENDIF"});
    EXPECT_EQ(h.ev.errorCount, 2);
    EXPECT_EQ(h.ev.message,
              (std::vector<std::string>{"%IF: (1", "(E) Illegal equation (code:5)", "%ENDIF",
                                        "(E) %ELSE/%ELSEIF/%ENDIF without %IF"}));
    h.compile(0, {"%IF: 1", "%ELSEIF 2", "%ENDIF"});
    EXPECT_EQ(h.ev.errorCount, 1);
    EXPECT_EQ(h.ev.message, (std::vector<std::string>{"%ELSEIF 2", "(E) Syntax error"}));
}

Lines nestedIfs(int depth) {
    Lines lines;
    for (int i = 0; i < depth; ++i)
        lines.push_back("%IF: T > " + std::to_string(i));
    lines.push_back("rho = 1");
    for (int i = 0; i < depth; ++i)
        lines.push_back("%ENDIF");
    return lines;
}

TEST(Compiler, IfDepthLimit) {
    SolverHost h;
    h.compile(0, nestedIfs(100));
    EXPECT_EQ(h.ev.errorCount, 0);
    h.cell.T = 150;
    h.cell.rho = 0;
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 1);
    h.cell.T = 50;
    h.cell.rho = 0;
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 0);

    Lines deep = nestedIfs(101);
    deep.push_back("x = 1"); // would be an error if it were compiled
    h.compile(0, deep);
    EXPECT_EQ(h.ev.errorCount, 1);
    EXPECT_EQ(h.ev.message, (std::vector<std::string>{"%IF: T > 100", "(E) Too deep %IF block"}));
    EXPECT_EQ(h.ev.compileList.size(), 101u); // stopped at the 101st statement

    // %ELSEIF needs two entries.
    Lines elseif;
    for (int i = 0; i < 99; ++i)
        elseif.push_back("%IF: 1");
    elseif.push_back("%ELSEIF: 1");
    h.compile(0, elseif);
    EXPECT_EQ(h.ev.message, (std::vector<std::string>{"%ELSEIF: 1", "(E) Too deep %IF block"}));
}

TEST(Compiler, PendingOperatorLimit) {
    // 99 nested calls hold 100 values at once: the most an expression may.
    std::string expr;
    for (int i = 1; i <= 99; ++i)
        expr += "MAX(" + std::to_string(i) + ",";
    expr += "100";
    expr += std::string(99, ')');
    SolverHost h;
    h.compile(0, {"rho = " + expr});
    ASSERT_EQ(h.ev.errorCount, 0);
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 100);
    h.compile(0, {"rho = MAX(0," + expr + ")"});
    EXPECT_EQ(h.ev.message.back(), "(E) Illegal equation (code:3)");
}

TEST(Compiler, ConstantPoolIsShared) {
    SolverHost h;
    h.compile(0, {"rho = 1 + 2"});
    h.compile(1, {"mu = 3"});
    EXPECT_EQ(h.ev.constantPool, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(h.ev.groups[1].code, (Bytes{53, -4, 121, 8}));
    h.run(0);
    h.run(1);
    EXPECT_DOUBLE_EQ(h.cell.rho, 3);
    EXPECT_DOUBLE_EQ(h.cell.mu, 3);
}

} // namespace
