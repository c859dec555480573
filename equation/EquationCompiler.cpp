// Statements and the operator-precedence translator of the equation language.
#include <charconv>
#include <string>

#include "equation/EquationText.h"
#include "equation/EquationEval.h"

namespace {

// A function's name as equations write it, matched without regard to case, and the number of
// arguments it must be given. The position in the table goes into the code, so an entry put in the
// middle would renumber those after it.
struct Intrinsic {
    const char* name;
    // The table holds only 1 and 2, and translate() relies on that: two arguments leave one value
    // fewer on the stack, a single one leaves the depth unchanged.
    int args;
};

// Function numbers are the positions in this table plus 1.
constexpr Intrinsic kIntrinsics[] = {
    {"AINT", 1},  {"ANINT", 1}, {"ABS", 1},  {"SIGN", 2}, {"MOD", 2},  {"DIM", 2},
    {"MAX", 2},   {"MIN", 2},   {"SQRT", 1}, {"EXP", 1},  {"LOG", 1},  {"LOG10", 1},
    {"SIN", 1},   {"COS", 1},   {"TAN", 1},  {"ASIN", 1}, {"ACOS", 1}, {"ATAN", 1},
    {"ATAN2", 2}, {"SINH", 1},  {"COSH", 1}, {"TANH", 1},
};
constexpr int kIntrinsicCount = static_cast<int>(sizeof kIntrinsics / sizeof kIntrinsics[0]);

// Lives only in the pending list of translate(): the matching ")" drops it without emitting a
// byte.
constexpr int kOpen = 50; // pending "("

// These are the ranges DefineReservedName() accepts. The gap from 31 to 60 holds operators,
// brackets and the other operands, so the kind alone tells a reserved name from them.
bool isReservedKind(int kind) {
    return (kind >= 1 && kind <= 30) || (kind >= 61 && kind <= 90);
}
// Covers 43 and 44 too, which operatorKind() does not return: getWord() assigns them itself to "&"
// and "|".
bool isOperatorKind(int kind) {
    return kind >= 31 && kind <= 45;
}

// A higher number binds tighter. In a>1&b+2<c the sum (3) is done first, then both comparisons
// (2), then "&" (1). "&" and "|" rank equally and are thus taken from left to right.
int priorityOf(int kind) {
    switch (kind) {
    case 43:
    case 44:
        return 1;
    case 31:
    case 32:
        return 3;
    case 33:
    case 34:
        return 4;
    case 35:
    case 36:
        return 5;
    default:
        return 2; // comparisons 37..42, 45
    }
}

// The result is both the kind kept in the pending list and the byte emitted. 0 means the token is
// no operator; callers of getWord() then go by the word's text.
int operatorKind(int tokenCode) {
    switch (tokenCode) {
    case tokencode::kPlus:
        return 31;
    case tokencode::kMinus:
        return 32;
    case tokencode::kTimes:
        return 33;
    case tokencode::kDivide:
        return 34;
    case tokencode::kPower:
        return 35;
    case tokencode::kIntPower:
        return 36;
    case tokencode::kGreater:
        return 37;
    case tokencode::kGreaterEqual:
        return 38;
    case tokencode::kEqual:
        return 39;
    case tokencode::kLessEqual:
        return 40;
    case tokencode::kLess:
        return 41;
    case tokencode::kNear:
        return 42;
    case tokencode::kNotEqual:
        return 45;
    default:
        return 0;
    }
}

// The codes come from translate(): 1 operand or operator out of place, 2 unreadable number, 3
// stack or pending list full, 4 bracket or comma without an opening, 5 bracket left open, 6
// unfinished expression or unknown function, 7 bad subscript, 8 wrong argument count, 12
// unexpected word.
std::string illegal(int code) {
    return "(E) Illegal equation (code:" + std::to_string(code) + ")";
}

} // namespace

// Something begun in an expression but not yet emitted. An operator waits for one of equal or
// lower priority, a "," or ")", or the end of the text; an opening waits for its ")".
struct REquationEval::Pending {
    int kind;     // operator 31..45, 50 "(", 51 function, 55 array element
    int priority; // 0 for brackets, functions and array elements
    int number;   // function number or array number
    // Each "," takes one off, and the closing ")" demands that exactly 1 is left.
    int args;     // arguments still expected
};

// Joins a statement from its continued lines: raw keeps the text for messages, compact drops
// blanks and comments for the tokenizer. Returns the index of the line after the statement, or -1.
// With -1, an empty compact means there was no line left, while text in it means the last line
// asked for a continuation.
int REquationEval::getLine(const std::vector<std::string>& lines, int start, std::string& raw,
                           std::string& compact) const {
    raw.clear();
    compact.clear();
    const int n = static_cast<int>(lines.size());
    if (start < 0 || start >= n) return -1;
    int i = start;
    for (;;) {
        if (i >= n) return -1; // continued past the last line: not compiled
        const std::string& line = lines[static_cast<size_t>(i)];
        raw += line;
        raw += "\r\n";
        for (char c : line) {
            // The comment is cut before the test for "&", so a line may carry a comment after its
            // continuation mark.
            if (c == '#') break;
            if (!eqtext::isBlank(c)) compact += c;
        }
        ++i;
        if (!compact.empty() && compact.back() == '&') {
            compact.pop_back();
            continue;
        }
        break;
    }
    raw = eqtext::trimRight(raw);
    return i;
}

// Classifies the word at pos and returns the position after it, or -1 when there is none. Kinds:
// 1..30 and 61..90 reserved, 31..45 operators, 51 function, 52 variable, 53 number, 54 global, 55
// array element, 0 for the rest, which callers tell apart by the text.
int REquationEval::getWord(const std::string& compact, int pos, std::string& word, int& kind,
                           int& number, int& argumentCount) const {
    word.clear();
    kind = 0;
    number = 0;
    argumentCount = 0;
    int code = 0;
    const int next = getToken(compact, pos, word, code);
    if (next < 0) return -1;
    const int size = static_cast<int>(compact.size());
    switch (code) {
    case tokencode::kOther:
        kind = word == "|" ? 44 : word == "&" ? 43 : 0;
        return next;
    case tokencode::kInteger:
    case tokencode::kReal:
        kind = 53;
        return next;
    case tokencode::kIdentifier:
        break;
    default:
        kind = operatorKind(code);
        return next;
    }

    // Two colons must follow directly, otherwise GLOBAL is an ordinary name. Without an identifier
    // behind them the kind stays 0, which translate() and compile() both reject.
    if (eqtext::equalsNoCase(word, "GLOBAL") && next + 1 < size && compact[next] == ':' &&
        compact[next + 1] == ':') {
        std::string name;
        int nameCode = 0;
        const int after = getToken(compact, next + 2, name, nameCode);
        if (after >= 0 && nameCode == tokencode::kIdentifier) {
            word = name;
            kind = 54;
            return after;
        }
        word += "::";
        kind = 0;
        return next + 2;
    }

    // Reserved names are tried before the "(" test, so they win over an array or function of the
    // same name.
    for (const auto& r : reserved) {
        if (!eqtext::equalsNoCase(r.name, word)) continue;
        kind = r.code;
        if (r.size == 0) return next;
        // With size 3, "{2}" gives 2, while "{4}" gives -1 but is still consumed whole. The
        // callers report the negative number, so the error names the subscript and not a stray
        // brace.
        number = -1; // invalid subscript unless "{n}" with 1 <= n <= size follows
        if (next < size && compact[next] == '{') {
            std::string sub;
            int subCode = 0;
            const int after = getToken(compact, next + 1, sub, subCode);
            if (after >= 0 && after < size && compact[after] == '}') {
                if (subCode == tokencode::kInteger) {
                    int value = 0;
                    const auto [p, ec] =
                        std::from_chars(sub.data(), sub.data() + sub.size(), value);
                    if (ec == std::errc() && p == sub.data() + sub.size() && value >= 1 &&
                        value <= r.size)
                        number = value;
                }
                return after + 1;
            }
        }
        return next;
    }

    // The "(" is consumed along with the name. A declared array hides a function of the same name,
    // and an unknown name keeps function number 0, which translate() turns into error 6.
    if (next < size && compact[next] == '(') {
        int arrayNumber = 0;
        if (getarray(word, arrayNumber) == 0) {
            kind = 55;
            number = arrayNumber;
            argumentCount = 1;
            return next + 1;
        }
        kind = 51;
        for (int i = 0; i < kIntrinsicCount; ++i) {
            if (eqtext::equalsNoCase(word, kIntrinsics[i].name)) {
                number = i + 1;
                argumentCount = kIntrinsics[i].args;
                break;
            }
        }
        return next + 1;
    }
    // The variable need not exist yet: translate() and compile() create it through getvar().
    kind = 52;
    return next;
}

// Translates a lone expression: no values lie below it on the stack, and a ")" without its "(" is
// error 4.
int REquationEval::fortran(const std::string& compact, int pos, int& errorCode) {
    return translate(compact, pos, errorCode, 0, false);
}

// Translates from `pos` to the end of the text (or, with stopAtClose, up to
// an unmatched ")", returning the position after it). `baseDepth` values are
// already on the stack below the expression; the translation keeps the
// stack within its 100 slots (error 3 otherwise).
int REquationEval::translate(const std::string& compact, int pos, int& errorCode, int baseDepth,
                             bool stopAtClose) {
    errorCode = 0;
    auto* code = currentCode();
    const int size = static_cast<int>(compact.size());
    if (!code) {
        errorCode = 6;
        return size;
    }
    // Operators and openings not yet emitted, innermost last. Operands are emitted at once, so the
    // code comes out in postfix order: a+b*c becomes a b c * +.
    Pending ops[kPendingLimit];
    int top = 0;
    // What may come next: -1 at the start of an expression, bracket or argument (operand or sign),
    // 0 after an operator (operand only), 1 after an operand (operator, "," or ")"). So 2*-3 is
    // error 1, but 2*(-3) is accepted.
    int state = -1;
    // Counts the values the code emitted so far would leave on the stack when run; nothing is
    // evaluated here.
    int depth = baseDepth;
    auto fail = [&](int err, int at) {
        errorCode = err;
        return at;
    };
    auto appendOperand = [&](int value) { putadd(value, static_cast<int>(code->size())); };
    // A binary operator replaces two values by one.
    auto emitPending = [&](const Pending& e) {
        emit(e.kind);
        --depth;
    };

    int p = pos;
    for (;;) {
        std::string word;
        int kind = 0, number = 0, args = 0;
        const int next = getWord(compact, p, word, kind, number, args);
        if (next < 0) break;

        if (isReservedKind(kind) || kind == 52 || kind == 53 || kind == 54) {
            if (state == 1) return fail(1, next);
            // Only a name with a size can get a negative number, from a missing or invalid
            // subscript.
            if (isReservedKind(kind) && number < 0) return fail(7, next);
            double value = 0.0;
            if (kind == 53 && !eqtext::convertNumber(word, value)) return fail(2, next);
            // Checked before anything is emitted for the operand, as the evaluator's stack has a
            // fixed number of slots.
            if (depth + 1 > kStackSize) return fail(3, next);
            ++depth;
            if (isReservedKind(kind)) {
                emit(kind);
                // The subscript is written only for names that have one, so the code's length
                // depends on the size given to DefineReservedName().
                if (reservedSize[static_cast<size_t>(kind)] >= 1) appendOperand(number);
            } else if (kind == 53) {
                constantPool.push_back(value);
                emit(53);
                // Taken after the push, so constants are numbered from 1.
                appendOperand(static_cast<int>(constantPool.size()));
            } else if (kind == 54) {
                int index = 0;
                getglobal(word, index);
                emit(54);
                appendOperand(index);
            } else {
                int index = 0;
                // The lookup creates a missing variable with the value 0, so the warning comes
                // once per name; globals are created without one.
                if (getvar(word, index) == 1) addWarning("(W) Refer undefined variable :" + word);
                emit(52);
                appendOperand(index);
            }
            state = 1;
        } else if (isOperatorKind(kind) || kind == 43 || kind == 44) {
            const int priority = priorityOf(kind);
            // Nothing is taken off the pending list here: at the start of an expression its top
            // can only be an opening. Since the sign waits as an ordinary minus, -a*b is 0-(a*b).
            if (state == -1 && (kind == 31 || kind == 32)) {
                // A leading sign: 0 + x or 0 - x.
                if (depth + 1 > kStackSize) return fail(3, next);
                ++depth;
                constantPool.push_back(0.0);
                emit(53);
                appendOperand(static_cast<int>(constantPool.size()));
            } else if (state != 1) {
                return fail(1, next);
            } else {
                // Equal priority is emitted too, which groups from the left: 8-3-2 is (8-3)-2, and
                // repeated powers group likewise. Openings have priority 0 and stop the loop.
                while (top > 0 && ops[top - 1].priority >= priority)
                    emitPending(ops[--top]);
            }
            if (top >= kPendingLimit) return fail(3, next);
            ops[top++] = {kind, priority, 0, 0};
            state = 0;
        } else if (kind == 51 || kind == 55 || (kind == 0 && word == "(")) {
            if (state == 1) return fail(1, next);
            if (top >= kPendingLimit) return fail(3, next);
            if (kind == 51 && number == 0) return fail(6, next);
            // Plain brackets and array elements take one expression, so a "," inside them is error
            // 8.
            ops[top++] = {kind == 0 ? kOpen : kind, 0, number, kind == 51 ? args : 1};
            state = -1;
        } else if (kind == 0 && (word == "," || word == ")")) {
            if (state != 1) return fail(1, next);
            // Finishes the operators of the argument or bracket that ends here, down to its
            // opening.
            while (top > 0 && ops[top - 1].priority > 0)
                emitPending(ops[--top]);
            if (top == 0) {
                if (stopAtClose && word == ")") return next;
                return fail(4, next);
            }
            Pending& e = ops[top - 1];
            if (word == ",") {
                // MAX(a,b) starts at 2 and the comma leaves 1, as ")" needs. ABS(a,b) fails here,
                // MAX(a) at the ")".
                if (e.args < 2) return fail(8, next);
                --e.args;
                state = -1;
            } else {
                if (e.args != 1) return fail(8, next);
                // Only the count drops; the entry itself stays in the array and is still read
                // through e below.
                --top;
                if (e.kind == 51) {
                    emit(51);
                    // The function number is one plain byte, unlike the array number below, which
                    // putadd() encodes in as many bytes as it needs.
                    emit(e.number);
                    if (kIntrinsics[e.number - 1].args == 2) --depth;
                } else if (e.kind == 55) {
                    // The depth stays: the element's value takes the place of its subscript.
                    emit(55);
                    appendOperand(e.number);
                }
            }
        } else {
            return fail(12, next);
        }
        p = next;
    }
    // Catches an empty expression as well as one that ends in an operator or an opening.
    if (state != 1) return fail(6, size);
    while (top > 0) {
        // Only openings have priority 0, so one was never closed.
        if (ops[top - 1].priority == 0) return fail(5, size);
        emitPending(ops[--top]);
    }
    return -1;
}

// Compiles the statements into the current group, replacing its old code. A faulty statement is
// reported and the next one is still read, so one run shows all their errors; only too deep
// nesting stops it. An invalid current group leaves everything as it is.
void REquationEval::compile(const std::vector<std::string>& lines) {
    if (!validGroup(currentGroup)) return;
    const int g = currentGroup;
    auto& code = groups[static_cast<size_t>(g)].code;
    clearGroupCode(g);
    compileList.clear();

    // A jump whose distance is still unknown. Its operand is missing from the code until %ENDIF
    // inserts it at pos, right behind the jump byte.
    struct IfEntry {
        int pos;
        int kind;               // 0 %IF condition, 1 %ELSEIF condition, 2 skip to the block's end
        bool afterElse = false; // made by the block's %ELSE: no branch may follow
    };
    std::vector<IfEntry> ifs;
    ifs.reserve(kIfDepth);
    bool tooDeep = false;

    std::string raw, compact;
    int start = 0;
    for (;;) {
        const int next = getLine(lines, start, raw, compact);
        if (next < 0) {
            // A statement continued past the last line is unfinished: say so
            // rather than let it vanish.
            if (!compact.empty()) {
                raw = eqtext::trimRight(raw);
                compileList.push_back({start, static_cast<int32_t>(code.size()), raw});
                addError(raw, "(E) Syntax error");
            }
            break;
        }
        // Recorded for blank and comment lines too, with the position where the statement's code
        // will start. ShiftPointer() moves it when operands are inserted before it.
        compileList.push_back({start, static_cast<int32_t>(code.size()), raw});
        start = next;
        if (compact.empty()) continue;

        std::string word;
        int kind = 0, number = 0, args = 0;
        const int p = getWord(compact, 0, word, kind, number, args);

        auto tokenAt = [&](int at, std::string& tok) {
            int c = 0;
            const int after = getToken(compact, at, tok, c);
            return std::pair<int, int>{after, c};
        };
        auto expectEqual = [&](int at) {
            std::string tok;
            const auto [after, c] = tokenAt(at, tok);
            return (after >= 0 && c == tokencode::kEqual) ? after : -1;
        };
        auto expectColon = [&](int at) {
            std::string tok;
            const auto [after, c] = tokenAt(at, tok);
            return (after >= 0 && tok == ":") ? after : -1;
        };
        auto translateFrom = [&](int at) {
            int err = 0;
            translate(compact, at, err, 0, false);
            if (err != 0) addError(raw, illegal(err));
            return err == 0;
        };

        if (kind == 54 || kind == 52) {
            int index = 0;
            if (kind == 54) {
                getglobal(word, index);
            } else {
                // The target is created before its right side is translated, so a first x = x + 1
                // gives no undefined-variable warning.
                getvar(word, index);
            }
            const int at = expectEqual(p);
            if (at < 0) {
                addError(raw, "(E) Syntax error");
                continue;
            }
            if (!translateFrom(at)) continue;
            // The expression's code comes first, leaving its value on the stack for the store:
            // 121, the kind of the target, then its number.
            emit(121);
            emit(kind);
            putadd(index, static_cast<int>(code.size()));
        } else if (isReservedKind(kind)) {
            if (number < 0) {
                addError(raw, "(E) Invalid subscript :" + word);
                continue;
            }
            // Each group may assign to a single reserved code, set by SetAllowedCode().
            if (kind != groups[static_cast<size_t>(g)].allowedCode) {
                addError(raw, "(E) Invalid assignment :" + word);
                continue;
            }
            const int at = expectEqual(p);
            if (at < 0) {
                addError(raw, "(E) Syntax error");
                continue;
            }
            if (!translateFrom(at)) continue;
            emit(121);
            emit(kind);
            if (reservedSize[static_cast<size_t>(kind)] >= 1)
                putadd(number, static_cast<int>(code.size()));
        } else if (kind != 0) {
            // Numbers, functions and array elements end up here: none of them can be assigned to.
            addError(raw, "(E) Invalid assignment :" + word);
        } else if (word == "%") {
            std::string keyword;
            const auto [q, kc] = tokenAt(p, keyword);
            // getLine() has removed the blanks, so "% ELSE IF" and "%elseif" read the same.
            const std::string key = kc == tokencode::kIdentifier ? eqtext::upperCase(keyword) : "";
            const bool nothingFollows = q >= static_cast<int>(compact.size());
            // After a block's %ELSE no other branch can ever run.
            if ((key == "ELSEIF" || key == "ELSE") && !ifs.empty() && ifs.back().afterElse) {
                addError(raw, "(E) Syntax error");
                continue;
            }
            // %ELSEIF adds two entries, the jump that ends the branch before it and the one of its
            // own condition.
            const size_t need = key == "ELSEIF" ? 2 : 1;
            if ((key == "IF" || key == "ELSEIF" || key == "ELSE") && ifs.size() + need > kIfDepth) {
                addError(raw, "(E) Too deep %IF block");
                tooDeep = true;
                break;
            }
            if (key == "IF") {
                const int at = expectColon(q);
                if (at < 0) {
                    addError(raw, "(E) Syntax error");
                    continue;
                }
                if (!translateFrom(at)) continue;
                // 103 leaves the branch when its condition fails, 101 ends a finished branch by
                // skipping the rest of the block.
                emit(103);
                ifs.push_back({static_cast<int>(code.size()), 0});
            } else if (key == "ELSEIF") {
                // Comes before the new condition's code, so that a branch that ran does not go on
                // to test it.
                emit(101);
                const IfEntry noted{static_cast<int>(code.size()), 2};
                const int at = expectColon(q);
                if (at < 0) {
                    addError(raw, "(E) Syntax error");
                    // The 101 is already in the code and needs its distance, so the entry is noted
                    // even though the statement failed.
                    ifs.push_back(noted);
                    continue;
                }
                if (!translateFrom(at)) {
                    ifs.push_back(noted);
                    continue;
                }
                emit(103);
                ifs.push_back(noted);
                ifs.push_back({static_cast<int>(code.size()), 1});
            } else if (key == "ELSE") {
                if (!nothingFollows) {
                    addError(raw, "(E) Syntax error");
                    continue;
                }
                emit(101);
                ifs.push_back({static_cast<int>(code.size()), 2, true});
            } else if (key == "ENDIF") {
                if (!nothingFollows) {
                    addError(raw, "(E) Syntax error");
                    continue;
                }
                // Where a failed condition leads. Without further branches that is the end of the
                // block.
                int target = static_cast<int>(code.size());
                bool closed = false;
                // Goes from the last jump to the first, so an insertion never moves a position
                // still to be filled. Example: a condition jump noted at 6, an %ELSE jump at 11
                // and the end at 15. The second gets distance 4 in one byte, making the target 12;
                // the first gets 12-6=6. Counted from behind its operand at 7, that is 13, where
                // the %ELSE code now starts.
                while (!ifs.empty()) {
                    const IfEntry e = ifs.back();
                    ifs.pop_back();
                    int inserted = 0;
                    if (e.kind == 2) {
                        inserted = putadd(static_cast<int>(code.size()) - e.pos, e.pos);
                        // The code after this jump is the next branch, the place to which the
                        // condition noted before it must lead.
                        target = e.pos + inserted;
                    } else {
                        inserted = putadd(target - e.pos, e.pos);
                    }
                    // Statements that started at or after the inserted bytes have moved by that
                    // many.
                    ShiftPointer(inserted, e.pos);
                    if (e.kind == 0) {
                        closed = true;
                        break;
                    }
                }
                // A stray %ELSE or %ELSEIF has left an entry like any other; it shows here because
                // no %IF entry lies beneath it.
                if (!closed) addError(raw, "(E) %ELSE/%ELSEIF/%ENDIF without %IF");
            } else if (key == "PRINT") {
                const int at = expectColon(q);
                if (at < 0) {
                    addError(raw, "(E) Syntax error");
                    continue;
                }
                if (!translateFrom(at)) continue;
                emit(122);
            } else {
                addError(raw, "(E) Syntax error");
            }
        } else {
            addError(raw, "(E) Syntax error");
        }
    }
    // Closes the range of constants this group owns, which clearGroupCode() opened.
    poolRange_[static_cast<size_t>(g)].second = constantPool.size();
    // Decode now so that the thread that runs the group allocates nothing.
    decode(g);
    // The error is already reported and the blocks left open merely follow from it, so neither the
    // second message nor the listing is given.
    if (tooDeep) return;
    if (!ifs.empty()) {
        ++errorCount;
        message.emplace_back("(E) Unclosed %IF");
    }
    // Only now are the positions final, as each %ENDIF may still have moved them.
    for (const auto& e : compileList)
        SymFileOut(e.line, e.codePos, e.text);
}
