// Decoding of a group's byte code and the stack evaluator.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "equation/EquationText.h"
#include "equation/EquationEval.h"
#include "equation/EvalProgram.h"

namespace {

// Codes 31..60 are left out because decodeInstruction reads them as operators, functions and
// operands. Passing this test also keeps c inside the 91 entries of reservedAddress and
// reservedSize.
bool isReservedCode(int c) {
    return (c >= 1 && c <= 30) || (c >= 61 && c <= 90);
}

// Function numbers outside 1..22 count zero arguments. stackEffect then gives them no need and no
// change of depth, which matches run, where they leave the stack as it is.
int functionArgs(int fn) {
    switch (fn) {
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 19:
        return 2;
    default:
        return (fn >= 1 && fn <= 22) ? 1 : 0;
    }
}

// Nearest integer as the language rounds: the largest integer not above x + 0.5.
inline double roundHalfUp(double x) {
    return std::floor(x + 0.5);
}

// Rounds to a 64-bit integer, saturating at its range (no undefined
// conversion for huge values).
long long toInteger(double x) {
    const double r = roundHalfUp(x);
    // As a double this literal is 2^63, one more than the largest 64-bit integer, so the test has
    // to be >= to keep 2^63 itself away from the cast.
    if (r >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

} // namespace

// The pointer is a byte position in the group's code, not an index into the decoded instructions.
// Evaluation goes on after a warning, with whatever substitute value the caller in run picks.
void REquationEval::runtimeWarning(int pointer, const char* what) {
    addWarning("? WARNING   Group:" + eqtext::formatInt(currentGroup, 2, false) +
               " Pointer:" + eqtext::formatInt(pointer, 6, true) + " " + what);
}

void REquationEval::printLine(int pointer, double value) {
    message.push_back(">DEBUG_INFO Group:" + eqtext::formatInt(currentGroup, 2, false) +
                      " Pointer:" + eqtext::formatInt(pointer, 6, true) +
                      " Value:" + eqtext::formatE(value, 15, 8));
}

namespace {

// Reads a base-100 operand after pos; false when it is malformed.
bool readOperand(const REquationEval& e, int& pos, int& value) {
    value = e.getadd(pos);
    return value >= 0;
}

// Reads an operand that numbers an entry of a list of `count`, from 1.
bool readListOperand(const REquationEval& e, int& pos, int& value, size_t count) {
    return readOperand(e, pos, value) && value >= 1 && value <= static_cast<int>(count);
}

// Stack slots an instruction needs on entry and how it changes the depth.
void stackEffect(EvalOp op, int fn, int& need, int& delta) {
    need = 0;
    delta = 0;
    switch (op) {
    case EvalOp::Reserved:
    case EvalOp::Variable:
    case EvalOp::Constant:
        delta = 1;
        break;
    case EvalOp::Function: {
        const int a = functionArgs(fn);
        need = a;
        // Two arguments are replaced by one result, which lowers the depth by 1; a single argument
        // is overwritten in place.
        delta = a == 2 ? -1 : 0;
        break;
    }
    // The index on top is replaced by the element's value, so the depth stays the same.
    case EvalOp::Element:
        need = 1;
        break;
    case EvalOp::Jump:
        break;
    case EvalOp::JumpIfFalse:
    case EvalOp::StoreVariable:
    case EvalOp::StoreReserved:
    case EvalOp::Print:
        need = 1;
        delta = -1;
        break;
    // Needs the element index with the value to store above it, and removes both.
    case EvalOp::StoreElement:
        need = 2;
        delta = -2;
        break;
    default:
        need = 2;
        delta = -1;
        break; // binary operators
    }
}

} // namespace

// Decodes group g's byte code and checks it: every operand well formed and
// referring to something that exists, every jump landing on an instruction,
// and the stack never below empty or above its 100 slots on any path.
bool REquationEval::decode(int g) {
    Program& prog = *programs_[static_cast<size_t>(g)];
    const auto& code = groups[static_cast<size_t>(g)].code;
    prog.ins.clear();
    // Cleared before the checks, and valid is set only after all of them pass. Code that fails is
    // therefore not decoded again on every calculate, but only once it is marked dirty or its
    // length changes.
    prog.dirty = false;
    prog.valid = false;
    prog.codeSize = code.size();

    const int saved = currentGroup;
    currentGroup = g; // getadd reads the current group
    // Puts currentGroup back on every way out, including the early returns for bad code.
    struct Guard {
        REquationEval* self;
        int saved;
        ~Guard() { self->currentGroup = saved; }
    } guard{this, saved};

    const int size = static_cast<int>(code.size());
    // Maps a byte position to the index of the instruction starting there. Bytes inside an
    // instruction keep -1, which is how resolveJumps recognises a jump into the middle of one.
    std::vector<int> startOf(static_cast<size_t>(size) + 1, -1);
    std::vector<long long> jumpByte; // per instruction: target byte for jumps
    for (int pos = 0; pos < size;) {
        const int start = pos;
        Instr in{};
        in.pointer = start;
        // Stays -1 for instructions that do not jump; resolveJumps skips those.
        long long target = -1;
        if (!decodeInstruction(code, pos, in, target)) return false;
        startOf[static_cast<size_t>(start)] = static_cast<int>(prog.ins.size());
        prog.ins.push_back(in);
        jumpByte.push_back(target);
        // Each decoding step leaves pos on the last byte it used, so one more step reaches the
        // next opcode.
        pos += 1;
    }
    // Jumps are resolved only after the whole code is read, since a forward jump names an
    // instruction that has no index yet. The depth check follows because it walks the resolved
    // indexes.
    if (!resolveJumps(prog, startOf, jumpByte, size)) return false;
    if (!stackDepthsFit(prog)) return false;
    prog.valid = true;
    return true;
}

bool REquationEval::decodeInstruction(const std::vector<int8_t>& code, int& pos, Instr& in,
                                      long long& target) {
    const int size = static_cast<int>(code.size());
    const int op = code[static_cast<size_t>(pos)];
    int value = 0;
    if (isReservedCode(op)) {
        // A code without storage slots has not been defined, so the group cannot run.
        if (reservedAddress[static_cast<size_t>(op)].empty()) return false;
        in.op = EvalOp::Reserved;
        return decodeReservedSlot(op, pos, in);
    }
    if (op >= 31 && op <= 45) {
        static constexpr EvalOp kBinary[] = {
            EvalOp::Add,   EvalOp::Sub,       EvalOp::Mul,     EvalOp::Div,
            EvalOp::Pow,   EvalOp::IntPow,    EvalOp::Greater, EvalOp::GreaterEqual,
            EvalOp::Equal, EvalOp::LessEqual, EvalOp::Less,    EvalOp::Near,
            EvalOp::And,   EvalOp::Or,        EvalOp::NotEqual};
        // The table follows opcode order: 31 is Add, 36 is IntPow and 45 is NotEqual. Its entries
        // must stay in step with the opcodes.
        in.op = kBinary[op - 31];
        return true;
    }
    switch (op) {
    case 51:
        if (pos + 1 >= size) return false;
        ++pos;
        in.op = EvalOp::Function;
        in.fn = static_cast<uint8_t>(code[static_cast<size_t>(pos)]);
        // A warning raised by a function reports the byte holding the function number, not the 51
        // before it.
        in.pointer = pos;
        return true;
    case 52:
    case 54:
        if (!readListOperand(*this, pos, value, localVar.size())) return false;
        in.op = EvalOp::Variable;
        // The entry's address is kept, so run reads the current value without a lookup. This
        // depends on localVar being a deque, whose entries stay in place when more are appended.
        in.var = &localVar[static_cast<size_t>(value) - 1].value;
        return true;
    case 53:
        if (!readListOperand(*this, pos, value, constantPool.size())) return false;
        in.op = EvalOp::Constant;
        // The constant is copied into the instruction, so a later change in constantPool has no
        // effect until the group is decoded again.
        in.k = constantPool[static_cast<size_t>(value) - 1];
        return true;
    case 55:
        if (!readListOperand(*this, pos, value, localArray.size())) return false;
        in.op = EvalOp::Element;
        // The array's list position is kept rather than its address, because localArray is a
        // vector and may move its entries when it grows. run looks the array up each time.
        in.index = value - 1;
        in.pointer = pos;
        return true;
    case 101:
    case 102:
    case 103:
    case 104:
        // Distances count from the byte after the operand. With the operand ending on byte 12 and
        // a value of 5, opcodes 101 and 103 aim at byte 18, and 102 and 104 at byte 8. A backward
        // jump to before byte 0 is refused.
        if (!readOperand(*this, pos, value)) return false;
        in.op = (op == 101 || op == 102) ? EvalOp::Jump : EvalOp::JumpIfFalse;
        target = (op == 101 || op == 103) ? static_cast<long long>(pos) + 1 + value
                                          : static_cast<long long>(pos) + 1 - value;
        return target >= 0;
    case 121:
        return decodeStore(code, pos, in);
    case 122:
        in.op = EvalOp::Print;
        return true;
    default:
        return false;
    }
}

// The byte after 121 names the kind of target and uses the same numbers as the loading
// instructions: 52 or 54 for a variable, 55 for an array element, or a reserved code. An operand
// follows where the kind needs one.
bool REquationEval::decodeStore(const std::vector<int8_t>& code, int& pos, Instr& in) {
    if (pos + 1 >= static_cast<int>(code.size())) return false;
    ++pos;
    const int kind = code[static_cast<size_t>(pos)];
    int value = 0;
    if (kind == 52 || kind == 54) {
        if (!readListOperand(*this, pos, value, localVar.size())) return false;
        in.op = EvalOp::StoreVariable;
        in.var = &localVar[static_cast<size_t>(value) - 1].value;
        return true;
    }
    if (kind == 55) {
        if (!readListOperand(*this, pos, value, localArray.size())) return false;
        in.op = EvalOp::StoreElement;
        in.index = value - 1;
        in.pointer = pos;
        return true;
    }
    if (isReservedCode(kind) && !reservedAddress[static_cast<size_t>(kind)].empty()) {
        in.op = EvalOp::StoreReserved;
        return decodeReservedSlot(kind, pos, in);
    }
    return false;
}

bool REquationEval::decodeReservedSlot(int c, int& pos, Instr& in) {
    int index = 0;
    // A scalar has no operand in the code and uses slot 0. A code of size n must be followed by an
    // element number, and 0 is refused so that an element reference cannot reach the scalar slot.
    if (reservedSize[static_cast<size_t>(c)] >= 1) {
        if (!readOperand(*this, pos, index) || index < 1) return false;
    }
    auto& slots = reservedAddress[static_cast<size_t>(c)];
    if (index < 0 || index >= static_cast<int>(slots.size())) return false;
    // This is the address of the slot, not the pointer in it. A host can rebind the name with
    // SetVariableAddress between runs and run sees the new binding without decoding again.
    in.slot = &slots[static_cast<size_t>(index)];
    return true;
}

bool REquationEval::resolveJumps(Program& prog, std::vector<int>& startOf,
                                 const std::vector<long long>& jumpByte, int size) {
    const int count = static_cast<int>(prog.ins.size());
    startOf[static_cast<size_t>(size)] = count;
    for (int i = 0; i < count; ++i) {
        const long long t = jumpByte[static_cast<size_t>(i)];
        if (t < 0) continue;
        // A target at or past the last byte means the end of the program, given as index count,
        // where the loop in run stops.
        const int index = t >= size ? count : startOf[static_cast<size_t>(t)];
        if (index < 0) return false;
        prog.ins[static_cast<size_t>(i)].index = index;
    }
    return true;
}

// Stack depth on every path (jumps may merge paths: depths must agree).
bool REquationEval::stackDepthsFit(const Program& prog) {
    const int count = static_cast<int>(prog.ins.size());
    std::vector<int> depthAt(static_cast<size_t>(count) + 1, -1);
    std::vector<int> work;
    depthAt[0] = 0;
    if (count > 0) work.push_back(0);
    // The first arrival fixes the depth and later ones must match it. A loop that left one extra
    // value per round would come back with depth 1 where 0 was recorded, and be refused.
    auto reach = [&](int i, int depth) {
        if (depthAt[static_cast<size_t>(i)] < 0) {
            depthAt[static_cast<size_t>(i)] = depth;
            if (i < count) work.push_back(i);
            return true;
        }
        return depthAt[static_cast<size_t>(i)] == depth;
    };
    while (!work.empty()) {
        const int i = work.back();
        work.pop_back();
        const Instr& in = prog.ins[static_cast<size_t>(i)];
        const int d = depthAt[static_cast<size_t>(i)];
        int need = 0, delta = 0;
        stackEffect(in.op, in.fn, need, delta);
        // Entry depth is tested against need and not just the result: an addition at depth 1 would
        // end at 0 and look harmless, yet read a slot below the first. At depth 100 another push
        // gives 101 and fails.
        if (d < need || d + delta > kStackSize) return false;
        const int after = d + delta;
        if (in.op == EvalOp::Jump) {
            if (!reach(in.index, after)) return false;
            continue;
        }
        // A conditional jump has two successors, and both see the depth after the condition is
        // popped.
        if (in.op == EvalOp::JumpIfFalse && !reach(in.index, after)) return false;
        if (!reach(i + 1, after)) return false;
    }
    return true;
}

// Turns a computed index into a slot from 1. For size 5, an index of 2.5 rounds to slot 3, while
// 0.4 rounds to 0 and gives a warning and slot 1. NaN fails both comparisons and takes the same
// way. With size 0 the slot is still 1, so callers must test for an empty array before using it.
double REquationEval::elementIndexGuard(double index, int size, int pointer, int& slot) {
    const double r = roundHalfUp(index);
    if (r >= 1.0 && r <= static_cast<double>(size)) {
        slot = static_cast<int>(r);
        return r;
    }
    runtimeWarning(pointer, "Invalid array index");
    slot = 1;
    return 1.0;
}

int REquationEval::calculate() {
    // Reset first, so a caller does not see the depth of an earlier run when nothing is executed.
    stackPointer = 0;
    if (!validGroup(currentGroup)) return 0;
    // Decoding is put off until here and its result kept, so running one group for many cells
    // decodes it once. The length comparison catches code altered without the dirty mark, but not
    // an edit that keeps the length.
    Program& prog = *programs_[static_cast<size_t>(currentGroup)];
    if (prog.dirty || prog.codeSize != groups[static_cast<size_t>(currentGroup)].code.size())
        decode(currentGroup);
    if (!prog.valid) return 1;
    return run(prog);
}

// Runs without checking stack bounds or operand numbers, since decode has proved them for every
// reachable path. It must be called only with a valid program.
int REquationEval::run(Program& prog) {
    double* const s = stack; // s[1..100]
    int sp = 0;
    const Instr* const ins = prog.ins.data();
    const int count = static_cast<int>(prog.ins.size());
    int i = 0;
    while (i < count) {
        // Checked before each instruction, so an abort also ends a loop made by a backward jump.
        // Values stored so far stay stored, and stackPointer shows the depth reached.
        if (abortFlag != 0) {
            stackPointer = sp;
            return 1;
        }
        // i already points to the following instruction when the operation runs; a jump simply
        // overwrites it.
        const Instr& in = ins[i++];
        switch (in.op) {
        case EvalOp::Reserved: {
            const double* p = *in.slot;
            if (p) [[likely]] {
                s[++sp] = *p;
            } else {
                runtimeWarning(in.pointer, "Unbound reserved name");
                // A value has to be pushed even without a binding, or the depth would no longer
                // match what decode worked out.
                s[++sp] = 0.0;
            }
            break;
        }
        case EvalOp::Variable:
            s[++sp] = *in.var;
            break;
        case EvalOp::Constant:
            s[++sp] = in.k;
            break;
        case EvalOp::Add:
            s[sp - 1] += s[sp];
            --sp;
            break;
        case EvalOp::Sub:
            s[sp - 1] -= s[sp];
            --sp;
            break;
        case EvalOp::Mul:
            s[sp - 1] *= s[sp];
            --sp;
            break;
        case EvalOp::Div:
            // Only an exact zero is replaced, so 3 / 0 gives about 3e10 and 0 / 0 gives 0, rather
            // than infinity or NaN.
            if (s[sp] == 0.0) [[unlikely]] {
                runtimeWarning(in.pointer, "divide by zero");
                s[sp] = 1e-10;
            }
            s[sp - 1] /= s[sp];
            --sp;
            break;
        case EvalOp::Pow:
            // A negative base gives NaN for a fractional exponent, so it is replaced here whatever
            // the exponent: -8 to the power 2 becomes 1e-20. IntPow is the operation that accepts
            // negative bases, with -2 to the power 3 giving -8.
            if (s[sp - 1] < 0.0) [[unlikely]] {
                runtimeWarning(in.pointer, "invalid power");
                s[sp - 1] = 1e-10;
            }
            s[sp - 1] = std::pow(s[sp - 1], s[sp]);
            --sp;
            break;
        case EvalOp::IntPow:
            // The exponent rounds to an integral value first; pow() then takes
            // it in constant time whatever its size.
            s[sp - 1] = std::pow(s[sp - 1], roundHalfUp(s[sp]));
            --sp;
            break;
        case EvalOp::Greater:
            s[sp - 1] = s[sp - 1] > s[sp] ? 1.0 : 0.0;
            --sp;
            break;
        case EvalOp::GreaterEqual:
            s[sp - 1] = s[sp - 1] >= s[sp] ? 1.0 : 0.0;
            --sp;
            break;
        case EvalOp::Equal:
            s[sp - 1] = s[sp - 1] == s[sp] ? 1.0 : 0.0;
            --sp;
            break;
        case EvalOp::LessEqual:
            s[sp - 1] = s[sp - 1] <= s[sp] ? 1.0 : 0.0;
            --sp;
            break;
        case EvalOp::Less:
            s[sp - 1] = s[sp - 1] < s[sp] ? 1.0 : 0.0;
            --sp;
            break;
        case EvalOp::NotEqual:
            s[sp - 1] = s[sp - 1] != s[sp] ? 1.0 : 0.0;
            --sp;
            break;
        // 1.5 and 2.4 both round to 2 and count as equal, while 2.4 and 2.6 do not.
        case EvalOp::Near:
            // Rounded values compared as doubles: exact for any magnitude.
            s[sp - 1] = roundHalfUp(s[sp - 1]) == roundHalfUp(s[sp]) ? 1.0 : 0.0;
            --sp;
            break;
        // Both sides are already evaluated, so there is no short cut. The result is the plain
        // product: 1 and 1 give 1, but 0.5 and 0.5 give 0.25, which JumpIfFalse takes as false.
        case EvalOp::And:
            s[sp - 1] *= s[sp];
            --sp;
            break;
        // A bitwise or of the rounded operands: 1 and 0 give 1, 2 and 1 give 3, and 0.4 and 0.3
        // give 0. NaN has no integer value, so it is passed on as the result.
        case EvalOp::Or: {
            const double a = s[sp - 1], b = s[sp];
            s[sp - 1] = (std::isnan(a) || std::isnan(b))
                            ? std::numeric_limits<double>::quiet_NaN()
                            : static_cast<double>(toInteger(a) | toInteger(b));
            --sp;
            break;
        }
        case EvalOp::Function: {
            // Refers to the top slot, the second argument of a two-argument function. Those cases
            // finish reading it before s[--sp] writes the result over the first argument.
            double& x = s[sp];
            switch (in.fn) {
            case 1:
                x = std::trunc(x);
                break;
            case 2:
                // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
                x = x < 0.0 ? -std::trunc(0.5 - x) : std::trunc(x + 0.5);
                break;
            case 3:
                if (x < 0.0) x = -x;
                break;
            // Gives the first argument the sign of the second: 3 and -2 give -3, and -3 and 2 give
            // 3.
            case 4: {
                const double a = s[sp - 1], b = x;
                s[--sp] = a * b < 0.0 ? -a : a;
                break;
            }
            // The result takes the sign of the first argument, as truncation goes towards zero: -7
            // and 3 give -7 + 6 = -1. A zero divisor is replaced by 1, which leaves the fraction,
            // so 5.5 gives 0.5.
            case 5: {
                const double a = s[sp - 1];
                double b = x;
                if (b == 0.0) {
                    runtimeWarning(in.pointer, "MOD divide by zero");
                    b = 1.0;
                }
                s[--sp] = a - std::trunc(a / b) * b;
                break;
            }
            case 6: {
                const double d = s[sp - 1] - x;
                s[--sp] = d > 0.0 ? d : 0.0;
                break;
            }
            case 7: {
                const double a = s[sp - 1], b = x;
                s[--sp] = a > b ? a : b;
                break;
            }
            case 8: {
                const double a = s[sp - 1], b = x;
                s[--sp] = a < b ? a : b;
                break;
            }
            case 9:
                if (x < 0.0) {
                    runtimeWarning(in.pointer, "SQRT negative argument");
                    x = 0.0;
                }
                x = std::sqrt(x);
                break;
            case 10:
                x = std::exp(x);
                break;
            case 11:
                // The limit is 1e-10 and not zero, so a tiny positive argument such as 1e-12 is
                // also raised and warned about. The lowest finite result is about -23.03, or -10
                // for function 12.
                if (x < 1e-10) {
                    runtimeWarning(in.pointer, "LOG negative or zero argument");
                    x = 1e-10;
                }
                x = std::log(x);
                break;
            case 12:
                if (x < 1e-10) {
                    runtimeWarning(in.pointer, "LOG10 negative or zero argument");
                    x = 1e-10;
                }
                x = std::log10(x);
                break;
            case 13:
                x = std::sin(x);
                break;
            case 14:
                x = std::cos(x);
                break;
            case 15:
                x = std::tan(x);
                break;
            case 16:
                if (x < -1.0 || x > 1.0) {
                    runtimeWarning(in.pointer, "ASIN invalid argument");
                    // Clamped to the nearer end of the range, so a value just past 1 through
                    // rounding gives the result for 1 instead of NaN.
                    x = x < -1.0 ? -1.0 : 1.0;
                }
                x = std::asin(x);
                break;
            case 17:
                if (x < -1.0 || x > 1.0) {
                    runtimeWarning(in.pointer, "ACOS invalid argument");
                    x = x < -1.0 ? -1.0 : 1.0;
                }
                x = std::acos(x);
                break;
            case 18:
                x = std::atan(x);
                break;
            case 19: {
                const double a = s[sp - 1], b = x;
                s[--sp] = std::atan2(a, b);
                break;
            }
            case 20:
                x = std::sinh(x);
                break;
            case 21:
                x = std::cosh(x);
                break;
            case 22:
                x = std::tanh(x);
                break;
            default:
                break;
            }
            break;
        }
        case EvalOp::Element: {
            // The list is public and can shrink after decoding without a dirty mark, so the
            // position is tested again before each use.
            if (in.index >= static_cast<int>(localArray.size()))
                throw std::out_of_range("equation: local array removed after compiling");
            RLocalArray& a = localArray[static_cast<size_t>(in.index)];
            // Uses the smaller of the stated size and the storage actually held, as both fields
            // are open to the host and may differ.
            const int n = static_cast<int>(a.value.size()) < a.size
                              ? static_cast<int>(a.value.size())
                              : a.size;
            int slot = 1;
            elementIndexGuard(s[sp], n, in.pointer, slot);
            s[sp] = n >= 1 ? a.value[static_cast<size_t>(slot) - 1] : 0.0;
            break;
        }
        case EvalOp::Jump:
            i = in.index;
            break;
        case EvalOp::JumpIfFalse:
            // Anything below 0.5 is false, negative numbers included. NaN fails the comparison and
            // so counts as true.
            if (s[sp--] < 0.5) i = in.index;
            break;
        case EvalOp::StoreVariable:
            *in.var = s[sp--];
            break;
        case EvalOp::StoreReserved: {
            double* p = *in.slot;
            if (p) [[likely]] {
                *p = s[sp];
            } else {
                runtimeWarning(in.pointer, "Unbound reserved name");
            }
            // The value is dropped even when there was nowhere to store it, which keeps the depth
            // as decode expects.
            --sp;
            break;
        }
        case EvalOp::StoreElement: {
            if (in.index >= static_cast<int>(localArray.size()))
                throw std::out_of_range("equation: local array removed after compiling");
            RLocalArray& a = localArray[static_cast<size_t>(in.index)];
            const int n = static_cast<int>(a.value.size()) < a.size
                              ? static_cast<int>(a.value.size())
                              : a.size;
            int slot = 1;
            // The index was pushed before the right-hand side was evaluated, so it lies one slot
            // below the value. A bad index writes to element 1 after the warning; an empty array
            // is left alone.
            elementIndexGuard(s[sp - 1], n, in.pointer, slot);
            if (n >= 1) a.value[static_cast<size_t>(slot) - 1] = s[sp];
            sp -= 2;
            break;
        }
        case EvalOp::Print:
            printLine(in.pointer, s[sp--]);
            break;
        }
    }
    // After a lone expression this is 1 and its value is in stack[1]; after an assignment it is 0.
    stackPointer = sp;
    return 0;
}

// Compiles one statement into the current group, replacing its code, and runs it. An expression
// leaves its value in stack[1]; an assignment stores it. The result is 0 on success, a nonzero
// code when compiling fails, or what calculate returns. An invalid group also returns 0, with
// nothing run.
int REquationEval::compile_and_go(const std::string& statement) {
    errorCount = 0;
    warningCount = 0;
    if (!validGroup(currentGroup)) return 0;
    const int g = currentGroup;
    auto& code = groups[static_cast<size_t>(g)].code;
    clearGroupCode(g);
    SymFileOut(0, 0, statement);

    std::string compact;
    compact.reserve(statement.size());
    for (char c : statement)
        if (!eqtext::isBlank(c)) compact += c;

    // Returns the position just after an equal sign found at the given place, or -1. This decides
    // between an assignment and an expression that merely begins with a name.
    auto equalAfter = [&](int at) {
        std::string tok;
        int c = 0;
        const int after = getToken(compact, at, tok, c);
        return (after >= 0 && c == tokencode::kEqual) ? after : -1;
    };

    std::string word;
    int kind = 0, number = 0, args = 0;
    const int p = getWord(compact, 0, word, kind, number, args);
    int err = 0;
    int storeKind = 0, storeIndex = 0;
    // For A=B+1 only B+1 is translated and the store is added at the end. For A+1 there is no
    // equal sign, so translation starts again at position 0 to include A.
    if (kind == 52) {
        int index = 0;
        getvar(word, index);
        const int at = equalAfter(p);
        if (at >= 0) {
            translate(compact, at, err, 0, false);
            storeKind = 52;
            storeIndex = index;
        } else {
            translate(compact, 0, err, 0, false);
        }
    } else if (kind == 55) {
        // Compiles the index alone, up to its closing parenthesis. If an equal sign follows, this
        // code stays in front of the right-hand side, in the order StoreElement needs.
        const int end = translate(compact, p, err, 0, true);
        if (err != 0 || end < 0) {
            ++errorCount;
            message.push_back(eqtext::echo(statement));
            message.emplace_back("(E) Illegal equation of array index");
            poolRange_[static_cast<size_t>(g)].second = constantPool.size();
            return 1;
        }
        const int at = equalAfter(end);
        if (at >= 0) {
            // The index stays on the stack below the right-hand side.
            translate(compact, at, err, 1, false);
            storeKind = 55;
            storeIndex = number;
        } else {
            // The element is being read, not assigned, so the index code is thrown away and the
            // whole text translated again. The pool range is closed first, so that it covers the
            // constants the discarded code added.
            poolRange_[static_cast<size_t>(g)].second = constantPool.size();
            clearGroupCode(g);
            translate(compact, 0, err, 0, false);
        }
    } else {
        translate(compact, 0, err, 0, false);
    }
    poolRange_[static_cast<size_t>(g)].second = constantPool.size();
    if (err != 0) {
        ++errorCount;
        message.push_back(eqtext::echo(statement));
        message.push_back("(E) Illegal equation (code:" + std::to_string(err) + ")");
        return err;
    }
    if (storeKind != 0) {
        // The store goes last, when the value is on top of the stack: 121, the kind, then the
        // number of the variable or array, as decodeStore reads them.
        emit(121);
        emit(storeKind);
        putadd(storeIndex, static_cast<int>(code.size()));
    }
    return calculate();
}
