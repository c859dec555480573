// Intrinsic functions, arithmetic guards with their warning lines, PRINT
// lines and compile_and_go of the result hosts.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "equation/EquationEval.h"
#include "eval_host_support.h"

namespace {

using Strings = std::vector<std::string>;
const double kPi = 3.14159265358979323846;

// A result host: one group, allowed code 0, T bound to `T`.
struct ResultHost {
    // The constructor hands the address of T to ev, so a test that sets h.T between calls changes
    // what the next expression reads, with no rebinding.
    double T = 0;
    REquationEval ev{1, 100};
    ResultHost() {
        // The 12 ties the name to its storage: DefineReservedName and SetVariableAddress must use
        // the same number, or T stays unbound and reads 0 with a warning.
        ev.DefineReservedName("T", 12, 0);
        ev.SetVariableAddress(12, 0, &T);
        ev.SetAllowedCode(0, 0);
        ev.abortFlag = 0;
        ev.currentGroup = 0;
    }
};

struct FnCase {
    std::string expr;
    double value;
};

class Intrinsic : public ::testing::TestWithParam<FnCase> {};

TEST_P(Intrinsic, Value) {
    ResultHost h;
    // The added parentheses make each case an expression: inside them "=" compares, as in "0.5 =
    // 0.5" giving 1. The single result lands in stack[1], since a stackPointer of 0 means empty.
    EXPECT_EQ(h.ev.compile_and_go("(" + GetParam().expr + ")"), 0);
    EXPECT_EQ(h.ev.errorCount + h.ev.warningCount, 0) << GetParam().expr;
    EXPECT_EQ(h.ev.stackPointer, 1);
    // The tolerance is absolute near zero and relative for large values: 1e-14 for an expected 0,
    // about 92000 for the 9.2e18 cases.
    EXPECT_NEAR(h.ev.stack[1], GetParam().value, 1e-14 * (1 + std::fabs(GetParam().value)))
        << GetParam().expr;
}

// "^" rounds its exponent to an integer, halves upward: 2.5 becomes 3 and gives 8, -2.5 becomes -2
// and gives 0.25, and 0.4 becomes 0, so a negative base is allowed. "~" rounds the same way before
// it compares, so -2.5 equals -2. ANINT differs, taking halves away from zero: -2.5 gives -3. "|"
// limits its operands to the 64-bit range, but 1e30 ~ 2e30 must still be 0, so "~" cannot compare
// the limited integers.
INSTANTIATE_TEST_SUITE_P(
    Functions, Intrinsic,
    ::testing::Values(
        FnCase{"AINT(-2.7)", -2}, FnCase{"aint(2.7)", 2}, FnCase{"ANINT(2.5)", 3},
        FnCase{"ANINT(-2.5)", -3}, FnCase{"ANINT(-2.4)", -2}, FnCase{"ANINT(2.49)", 2},
        FnCase{"ABS(-3)", 3}, FnCase{"Abs(3)", 3}, FnCase{"SIGN(3,-1)", -3}, FnCase{"SIGN(3,0)", 3},
        FnCase{"SIGN(-3,2)", 3}, FnCase{"SIGN(-3,-2)", -3}, FnCase{"MOD(-7,2)", -1},
        FnCase{"MOD(7.5,2)", 1.5}, FnCase{"DIM(2,5)", 0}, FnCase{"DIM(5,2)", 3},
        FnCase{"MAX(1,2)", 2}, FnCase{"MAX(2,1)", 2}, FnCase{"MIN(1,2)", 1}, FnCase{"MIN(2,1)", 1},
        FnCase{"SQRT(16)", 4}, FnCase{"EXP(1)", 2.718281828459045}, FnCase{"LOG(EXP(2))", 2},
        FnCase{"LOG10(1000)", 3}, FnCase{"SIN(0)", 0}, FnCase{"COS(0)", 1},
        FnCase{"TAN(ATAN(0.5))", 0.5}, FnCase{"ASIN(0.5)", kPi / 6}, FnCase{"ACOS(0.5)", kPi / 3},
        FnCase{"ATAN(1)", kPi / 4}, FnCase{"ATAN2(1,0)", kPi / 2}, FnCase{"ATAN2(0,-1)", kPi},
        FnCase{"ATAN2(-1,-1)", -3 * kPi / 4}, FnCase{"SINH(1)", 1.1752011936438014},
        FnCase{"COSH(1)", 1.5430806348152437}, FnCase{"TANH(1)", 0.7615941559557649},
        FnCase{"2^(-1)", 0.5}, FnCase{"2^2.5", 8}, FnCase{"2^(-2.5)", 0.25}, FnCase{"(-8)^3", -512},
        FnCase{"(-2)^0.4", 1}, FnCase{"0 ~ (-1)", 0}, FnCase{"2.4 ~ 1.6", 1},
        FnCase{"(-2.5) ~ (-2)", 1}, FnCase{"3 | 5", 7}, FnCase{"2.4 | 1.6", 2},
        FnCase{"-1 | 0", -1}, FnCase{"0 | 0", 0}, FnCase{"1 & 0", 0}, FnCase{"1 & 1", 1},
        FnCase{"0.5 = 0.5", 1},
        // Range-checked integer conversions: no undefined behaviour, no loop.
        FnCase{"1e30 | 0", 9223372036854775807.0}, FnCase{"-1e30 | 0", -9223372036854775808.0},
        FnCase{"1e30 ~ 1e30", 1}, FnCase{"1e30 ~ 2e30", 0}, FnCase{"1 ^ 1e300", 1},
        FnCase{"0.5 ^ 1e30", 0}, FnCase{"(-1) ^ 2000000001", -1}));

// This case cannot sit in the table above, because the tolerance there grows with the expected
// value: an infinite expectation would give an infinite tolerance and let a finite result through.
TEST(Guards, HugeIntegerPowerIsInfinite) {
    ResultHost h;
    EXPECT_EQ(h.ev.compile_and_go("(2 ^ 1e30)"), 0);
    EXPECT_TRUE(std::isinf(h.ev.stack[1]));
}

struct GuardCase {
    std::string expr;
    // The replacement the guard must leave. Several fit an operand of 1e-10 in place of the bad
    // one: 1/1e-10 is 1e10, its natural logarithm is -23.0259, its cube root 4.6416e-4. The ASIN
    // and ACOS values fit an argument limited to -1..1, so ACOS(-2) gives pi.
    double value;
    // The pointer is the byte of the operator or function that warned. In "(1/0)" the constants
    // take bytes 0,1 and 2,3, so the division is at 4. An undefined variable is reported without a
    // group or pointer, but goes into the same warningCount.
    std::string line; // the one warning line
};

class Guard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guard, ReplacesAndWarns) {
    ResultHost h;
    // A guard does not stop the run: the call still returns 0 and the replacement value is used.
    // Comparing the whole message list also proves that no second line was added.
    EXPECT_EQ(h.ev.compile_and_go(GetParam().expr), 0);
    EXPECT_EQ(h.ev.errorCount, 0);
    EXPECT_EQ(h.ev.warningCount, 1);
    EXPECT_EQ(h.ev.message, Strings{GetParam().line});
    EXPECT_NEAR(h.ev.stack[1], GetParam().value, 1e-12 * (1 + std::fabs(GetParam().value)));
}

// Pointers are hand-counted byte positions: a constant is 53 and a one-byte
// operand, a leading sign is the constant 0 then the operator.
INSTANTIATE_TEST_SUITE_P(
    Lines, Guard,
    ::testing::Values(
        GuardCase{"(1/0)", 1e10, "? WARNING   Group: 0 Pointer:000004 divide by zero"},
        GuardCase{"(0/0)", 0, "? WARNING   Group: 0 Pointer:000004 divide by zero"},
        GuardCase{"((-8)**(1/3))", 4.641588833612779e-04,
                  "? WARNING   Group: 0 Pointer:000010 invalid power"},
        GuardCase{"(MOD(7,0))", 0, "? WARNING   Group: 0 Pointer:000005 MOD divide by zero"},
        GuardCase{"(SQRT(-4))", 0, "? WARNING   Group: 0 Pointer:000006 SQRT negative argument"},
        GuardCase{"(LOG(0))", -23.025850929940457,
                  "? WARNING   Group: 0 Pointer:000003 LOG negative or zero argument"},
        GuardCase{"(LOG10(0))", -10,
                  "? WARNING   Group: 0 Pointer:000003 LOG10 negative or zero argument"},
        GuardCase{"(ASIN(2))", kPi / 2,
                  "? WARNING   Group: 0 Pointer:000003 ASIN invalid argument"},
        GuardCase{"(ACOS(-2))", kPi, "? WARNING   Group: 0 Pointer:000006 ACOS invalid argument"},
        GuardCase{"(ACOS(2))", 0, "? WARNING   Group: 0 Pointer:000003 ACOS invalid argument"},
        // T is bound by the host but never its value: an unbound slot reads 0.
        GuardCase{"(x*2)", 0, "(W) Refer undefined variable :x"}));

// No SetVariableAddress call is made here, so both names exist without storage. Each read gives 0
// and its own warning, and evaluation goes on: T is at byte 0, 2 at bytes 1,2, "*" at 3 and force
// at 4.
TEST(Guards, UnboundReservedSlotIsNeverDereferenced) {
    REquationEval ev(1, 100);
    ev.DefineReservedName("T", 12, 0);
    ev.DefineReservedName("force", 10, 2);
    ev.currentGroup = 0;
    EXPECT_EQ(ev.compile_and_go("(T*2 + force{2})"), 0);
    EXPECT_DOUBLE_EQ(ev.stack[1], 0);
    EXPECT_EQ(ev.warningCount, 2);
    EXPECT_EQ(ev.message, (Strings{"? WARNING   Group: 0 Pointer:000000 Unbound reserved name",
                                   "? WARNING   Group: 0 Pointer:000004 Unbound reserved name"}));
    // Writing an unbound target drops the value with the same warning.
    SolverHost h;
    // A null address unbinds the target. The constant 1 takes bytes 0,1, so the warning points at
    // the store in byte 2, and run still returns 0.
    h.ev.SetVariableAddress(7, 0, nullptr);
    h.compile(0, {"rho = 1"});
    EXPECT_EQ(h.run(0), 0);
    EXPECT_EQ(h.ev.warningCount, 1);
    EXPECT_EQ(h.ev.message, (Strings{"? WARNING   Group: 0 Pointer:000002 Unbound reserved name"}));
}

// The guards must not mistake NaN for a bad argument. Ordered tests on NaN are false, so SQRT, LOG
// and ASIN pass it through without a warning, while "<>" is the one comparison here that yields 1.
TEST(Guards, NotANumberPassesAndComparesFalse) {
    ResultHost h;
    h.T = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* expr;
        double value; // NaN expected when value is NaN
    } cases[] = {{"(T > 1)", 0},    {"(T >= 1)", 0},    {"(T = T)", 0},   {"(T <= 1)", 0},
                 {"(T < 1)", 0},    {"(T <> 1)", 1},    {"(T ~ 1)", 0},   {"(SQRT(T))", NAN},
                 {"(LOG(T))", NAN}, {"(ASIN(T))", NAN}, {"(T | 1)", NAN}, {"(1/T)", NAN},
                 {"(T**2)", NAN}};
    // One host serves all the cases, which works because compile_and_go restarts the warning count
    // on each call.
    for (const auto& c : cases) {
        EXPECT_EQ(h.ev.compile_and_go(c.expr), 0) << c.expr;
        EXPECT_EQ(h.ev.warningCount, 0) << c.expr;
        // NaN is unequal even to itself, so an equality check could not confirm it.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(h.ev.stack[1])) << c.expr;
        } else {
            EXPECT_EQ(h.ev.stack[1], c.value) << c.expr;
        }
    }
}

TEST(Guards, EveryWarningCountedFirstNinetyNineListed) {
    SolverHost h;
    h.compile(0, {"rho = 1/0"});
    // The statement is compiled once and run 150 times. Unlike compile_and_go, repeated runs add
    // to the same count, so the counter reaches 150 while the list stops at 99.
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(h.run(0), 0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 1e10);
    EXPECT_EQ(h.ev.warningCount, 150);
    ASSERT_EQ(h.ev.message.size(), 99u);
    EXPECT_EQ(h.ev.message.front(), "? WARNING   Group: 0 Pointer:000004 divide by zero");
}

TEST(Guards, GroupNumberInWarnings) {
    SolverHost h;
    // The first statement sets a to 1, so SQRT gets -1 and its guard fires. Byte positions run on
    // through the statements of a group and do not restart at each one.
    h.compile(7, {"a = 1", "q = SQRT(a - 2)"});
    h.run(7);
    // "a = 1" takes bytes 0..4; then a @5,6, 2 @7,8, "-" @9, 51 @10, function byte @11.
    EXPECT_EQ(h.ev.message,
              (Strings{"? WARNING   Group: 7 Pointer:000011 SQRT negative argument"}));
}

TEST(Print, LinesAreAlwaysAddedAndNotCounted) {
    SolverHost h;
    // With no warning lines allowed, both PRINT lines must still appear: they bypass the limit as
    // well as the count.
    h.ev.maxWarning = 0;
    h.cell.T = 300;
    // The prefix is accepted in either case. With T at 300 the values are 600 and -300/2439024.39
    // = -1.23e-4; the column after "Value:" holds a blank or the minus sign.
    h.compile(0, {"%PRINT: T*2", "%print: -T/2439024.3902439"});
    ASSERT_EQ(h.ev.errorCount, 0);
    EXPECT_EQ(h.run(0), 0);
    EXPECT_EQ(h.ev.warningCount, 0);
    // T @0, 2 @1,2, "*" @3, 122 @4; then the sign's 0 @5,6, T @7, the divisor @8,9,
    // "/" @10, "-" @11, 122 @12.
    EXPECT_EQ(h.ev.message, (Strings{">DEBUG_INFO Group: 0 Pointer:000004 Value: 6.00000000E+02",
                                     ">DEBUG_INFO Group: 0 Pointer:000012 Value:-1.23000000E-04"}));
}

TEST(Evaluator, EmptyGroupAndAbort) {
    SolverHost h;
    h.cell.rho = 3;
    h.compile(0, {});
    EXPECT_EQ(h.run(0), 0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 3);
    h.compile(0, {"rho = 4"});
    // An abort makes the run return 1 before rho is stored. The compiled code survives it, so
    // clearing the flag is enough to run the same group again without compiling.
    h.ev.abortFlag = 1;
    EXPECT_EQ(h.run(0), 1);
    EXPECT_DOUBLE_EQ(h.cell.rho, 3);
    h.ev.abortFlag = 0;
    EXPECT_EQ(h.run(0), 0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 4);
    // A group number out of range does nothing.
    h.ev.currentGroup = 10;
    EXPECT_EQ(h.ev.calculate(), 0);
    h.ev.compile({"rho = 5"});
    EXPECT_DOUBLE_EQ(h.cell.rho, 4);
}

TEST(Evaluator, GroupWithErrorsIsNotRunPastTheStack) {
    // Each failed statement leaves its partial code behind; running such a
    // group anyway must not push past the stack's 100 slots.
    SolverHost h;
    // Twice as many lines as there are slots, so a single leftover push per line would already
    // overflow the stack if the run did not refuse.
    std::vector<std::string> lines(200, "rho = 1 +");
    h.compile(0, lines);
    EXPECT_EQ(h.ev.errorCount, 200);
    EXPECT_EQ(h.run(0), 1);
    EXPECT_LE(h.ev.stackPointer, 100);
}

TEST(CompileAndGo, Expressions) {
    ResultHost h;
    h.T = 20;
    EXPECT_EQ(h.ev.compile_and_go("(T*2+1)"), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 41);
    // A blank expression from a result host.
    EXPECT_EQ(h.ev.compile_and_go("()"), 1);
    EXPECT_EQ(h.ev.errorCount, 1);
    EXPECT_EQ(h.ev.message, (Strings{"()", "(E) Illegal equation (code:1)"}));
    // Counts restart, messages accumulate.
    EXPECT_EQ(h.ev.compile_and_go("(T +"), 6);
    EXPECT_EQ(h.ev.errorCount, 1);
    EXPECT_EQ(h.ev.message.size(), 4u);
    EXPECT_EQ(h.ev.message[3], "(E) Illegal equation (code:6)");
    // A reserved name is not an assignment target here: "=" compares.
    EXPECT_EQ(h.ev.compile_and_go("T = 20"), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 1);
    EXPECT_DOUBLE_EQ(h.T, 20);
    // Number texts that do not convert are errors, not exceptions.
    EXPECT_EQ(h.ev.compile_and_go("(1.5.3)"), 2);
    EXPECT_EQ(h.ev.message.back(), "(E) Illegal equation (code:2)");
}

TEST(CompileAndGo, LocalVariables) {
    ResultHost h;
    // An assignment takes its value off the stack, hence the stackPointer of 0. The variable
    // outlives the call, so the next expression can read a.
    EXPECT_EQ(h.ev.compile_and_go("a = 3"), 0);
    EXPECT_EQ(h.ev.warningCount, 0);
    EXPECT_EQ(h.ev.stackPointer, 0);
    EXPECT_EQ(h.ev.compile_and_go("(a*2)"), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 6);
    EXPECT_EQ(h.ev.compile_and_go("a"), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 3);
    // First word a new variable without "=": created silently, reads 0.
    EXPECT_EQ(h.ev.compile_and_go("b+1"), 0);
    EXPECT_EQ(h.ev.warningCount, 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 1);
    // GLOBAL is not an assignment in compile_and_go.
    EXPECT_EQ(h.ev.compile_and_go("GLOBAL::g = 0"), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 1);
}

TEST(CompileAndGo, LocalArrays) {
    ResultHost h;
    const double init[3] = {10, 20, 30};
    ASSERT_EQ(h.ev.regarrayvalue("A", 3, init), 0);
    // Indices count from 1 while the vector counts from 0, so A(2) is value[1]. Array names ignore
    // case, as the read through "a(2)" shows.
    EXPECT_EQ(h.ev.compile_and_go("A(2) = 7"), 0);
    EXPECT_DOUBLE_EQ(h.ev.localArray[0].value[1], 7);
    EXPECT_EQ(h.ev.compile_and_go("a(2)"), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 7);
    EXPECT_EQ(h.ev.compile_and_go("A(1+1) + A(3)"), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 37);
    // The index may contain parentheses of its own: (1+2)*1 selects element 3, which receives 10*2
    // = 20.
    EXPECT_EQ(h.ev.compile_and_go("A((1+2)*1) = A(1)*2"), 0);
    EXPECT_DOUBLE_EQ(h.ev.localArray[0].value[2], 20);
    // Out of range index: element 1 and a warning (pointer on the operand).
    EXPECT_EQ(h.ev.compile_and_go("(A(5))"), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 10);
    EXPECT_EQ(h.ev.message.back(), "? WARNING   Group: 0 Pointer:000003 Invalid array index");
    // Writes fall back in the same way as reads: the huge index ends up at element 1, which is
    // overwritten with 1.
    EXPECT_EQ(h.ev.compile_and_go("A(1e30) = 1"), 0);
    EXPECT_EQ(h.ev.warningCount, 1);
    EXPECT_DOUBLE_EQ(h.ev.localArray[0].value[0], 1);
    // Index translation that does not end at the matching ")".
    for (const char* bad : {"A(1", "A(1,2) = 3", "A() = 1", "A(1+) = 2"}) {
        // Messages accumulate over calls, so the list is emptied to compare exactly the two lines
        // of this failure.
        h.ev.message.clear();
        EXPECT_EQ(h.ev.compile_and_go(bad), 1) << bad;
        EXPECT_EQ(h.ev.message, (Strings{bad, "(E) Illegal equation of array index"}));
    }
    // The index stays below the right-hand side: 99 nested calls would need
    // a 101st slot.
    auto nested = [](int n) {
        // Builds MAX(1,MAX(2,...,100)). Each first argument waits on the stack until the innermost
        // call is done, so n calls need n+1 slots.
        std::string e;
        for (int i = 1; i <= n; ++i)
            e += "MAX(" + std::to_string(i) + ",";
        return e + "100" + std::string(static_cast<size_t>(n), ')');
    };
    EXPECT_EQ(h.ev.compile_and_go(nested(99)), 0);
    EXPECT_DOUBLE_EQ(h.ev.stack[1], 100);
    // The 99 calls alone fill 100 slots. The index of A(1) waits below them and makes it 101,
    // which fails with code 3; 98 calls with the index need exactly 100.
    EXPECT_EQ(h.ev.compile_and_go("A(1) = " + nested(99)), 3);
    EXPECT_EQ(h.ev.message.back(), "(E) Illegal equation (code:3)");
    EXPECT_EQ(h.ev.compile_and_go("A(1) = " + nested(98)), 0);
    EXPECT_DOUBLE_EQ(h.ev.localArray[0].value[0], 100);
}

TEST(CompileAndGo, ArraysBelongToTheirGroup) {
    SolverHost h;
    h.ev.currentGroup = 0;
    // regarray attaches the array to the group in currentGroup, so the group must be chosen first,
    // and again before delarray below.
    ASSERT_EQ(h.ev.regarray("A", 2), 0);
    h.ev.localArray[0].value = {5, 6};
    h.compile(0, {"rho = A(2)"});
    EXPECT_EQ(h.ev.errorCount, 0);
    h.run(0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 6);
    h.compile(1, {"mu = A(2)"}); // not group 1's: an unknown function
    EXPECT_EQ(h.ev.message.back(), "(E) Illegal equation (code:6)");
    // Removing the array after compiling leaves code that is refused.
    h.ev.currentGroup = 0;
    // The code compiled for group 0 still refers to the array, so run must return 1 and not read
    // storage that is gone.
    EXPECT_EQ(h.ev.delarray("A"), 0);
    EXPECT_EQ(h.run(0), 1);
}

TEST(CompileAndGo, ConstantPoolDoesNotGrowPerCell) {
    ResultHost h;
    for (int i = 0; i < 1000; ++i) {
        h.T = i;
        ASSERT_EQ(h.ev.compile_and_go("(T*2.5 + 1)"), 0);
        ASSERT_DOUBLE_EQ(h.ev.stack[1], i * 2.5 + 1);
    }
    // Only 2.5 and 1 are constants here, as T is read through its address. Adding them anew on
    // each call would leave 2000 entries.
    EXPECT_LE(h.ev.constantPool.size(), 2u);
}

} // namespace

namespace {

TEST(Locale, NumbersUseAPointWhateverTheLocale) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer behind the
    // returned pointer. The null test is needed since a string cannot be built from a null
    // pointer.
    const std::string saved = current ? current : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale installed";
    SolverHost h;
    // Both directions are covered under a decimal comma: parsing 1.5 and 2.5D-1, which is 0.25,
    // gives rho = 3.25, and printing 3.25/4 must show 8.125E-01 with a point.
    h.compile(0, {"rho = 1.5*2 + 2.5D-1", "%PRINT: rho/4"});
    const int errors = h.ev.errorCount;
    h.run(0);
    // The locale applies to the whole process, so it is restored before the checks and before
    // another test can run.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(errors, 0);
    EXPECT_DOUBLE_EQ(h.cell.rho, 3.25);
    EXPECT_EQ(h.ev.message, (Strings{">DEBUG_INFO Group: 0 Pointer:000014 Value: 8.12500000E-01"}));
}

} // namespace
