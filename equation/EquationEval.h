#pragma once
// The equation language's compiler and stack evaluator. A host defines its
// reserved names, binds them to its own doubles, compiles equation groups
// into byte code and runs a group per cell (or compiles and runs one
// expression at once). One thread at a time uses an evaluator.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "equation/Lexer.h"

struct RReserved {
    std::string name; // upper-cased
    int32_t code = 0; // 1..30 or 61..90
    int32_t size = 0; // 0 scalar, n elements 1..n
};

struct SEquationGroup {
    std::vector<int8_t> code; // byte code: opcodes and base-100 operands
    int32_t allowedCode = 0;  // the reserved code statements may assign; 0 none
};

struct RLocalVar {
    std::string name; // "E%03d:" + name (group-local) or "G000:" + name (GLOBAL)
    double value = 0.0;
};

struct RLocalArray {
    std::string name; // "E%03d:" + name
    int32_t size = 0;
    std::vector<double> value;
};

struct SCompileList {
    int32_t line = 0;    // 0-based index of the statement's first text line
    int32_t codePos = 0; // code length before the statement
    std::string text;    // raw lines joined with CR LF, trailing white space removed
};

class REquationEval {
public:
    static constexpr int kStackSize = 100;
    static constexpr int kCodeCount = 91;
    static constexpr int kIfDepth = 100;
    static constexpr int kPendingLimit = 99;

    REquationEval(int groupCount, int maxWarning);
    ~REquationEval();
    REquationEval(const REquationEval&) = delete;
    REquationEval& operator=(const REquationEval&) = delete;

    // --- Host interface -------------------------------------------------
    std::vector<RReserved> reserved;
    std::vector<double> constantPool; // 1-based in code
    std::vector<SEquationGroup> groups;
    int32_t groupCount = 0;
    std::array<int32_t, kCodeCount> reservedSize{};
    // Per defined code: size+1 storage pointers (slot 0 scalar, 1..n elements).
    std::array<std::vector<double*>, kCodeCount> reservedAddress;
    std::vector<RLocalArray> localArray;
    int32_t maxWarning = 0;
    std::vector<SCompileList> compileList;
    // Entries never move: hosts may bind a reserved name to &localVar[i].value.
    std::deque<RLocalVar> localVar;
    int32_t errorCount = 0;
    int32_t warningCount = 0;
    std::vector<std::string> message;
    int32_t currentGroup = 0;
    double stack[kStackSize + 1] = {}; // slots 1..100; slot 1 holds an expression's value
    int32_t stackPointer = 0;
    int32_t abortFlag = 0;
    std::string symFileName; // listing file; blank = no listing

    // 0 defined, 1 name already defined, 2 code outside 1..30 / 61..90.
    int DefineReservedName(const std::string& name, int code, int size);
    // Slots outside a defined code's range are ignored / read as null.
    // Inline: hosts rebind their names for every cell.
    void SetVariableAddress(int code, int index, double* address) {
        if (code < 0 || code >= kCodeCount) return;
        auto& slots = reservedAddress[static_cast<size_t>(code)];
        if (index < 0 || static_cast<size_t>(index) >= slots.size()) return;
        slots[static_cast<size_t>(index)] = address;
    }
    double* GetVariableAddress(int code, int index) const;
    void SetAllowedCode(int group, int code);

    // --- Compiler -------------------------------------------------------
    void compile(const std::vector<std::string>& lines);
    int getLine(const std::vector<std::string>& lines, int start, std::string& raw,
                std::string& compact) const;
    int getWord(const std::string& compact, int pos, std::string& word, int& kind, int& number,
                int& argumentCount) const;
    int fortran(const std::string& compact, int pos, int& errorCode);
    int getvar(const std::string& name, int& index);
    int getglobal(const std::string& name, int& index);
    int getarray(const std::string& name, int& number) const;
    void ShiftPointer(int delta, int position);
    // Inserts `value` as an operand at `position` of the current group's code;
    // returns the number of bytes inserted.
    int putadd(int value, int position);

    // --- Evaluator ------------------------------------------------------
    // 0 at the end of the code; 1 when abortFlag was set before an
    // instruction, or when the group's code cannot run (a group that failed
    // to compile: unbalanced stack, incomplete jumps).
    int calculate();
    // Reads the operand after `position`, leaving `position` on its last byte.
    // A malformed operand reads as -1 with `position` on the last byte read.
    int getadd(int& position) const;
    int compile_and_go(const std::string& statement);

    // --- Listing, named variables and arrays ----------------------------
    void SymFileOut(int line, int codePos, const std::string& text);
    void SymFileWriteLine(const std::string& line);
    int regvar(const std::string& name, int& index, double value);
    int getvarvalue(int position, std::string& name, double& value) const;
    int delvarvalue(int position);
    int regarray(const std::string& name, int size);
    int regarrayvalue(const std::string& name, int size, const double* values);
    int delarray(const std::string& name);
    int resizearray(const std::string& name, int size);
    std::unique_ptr<double[]> getarrayvalue(int position, std::string& name, int& size) const;
    void resetarray();
    int putaddEx(int value, int position, int width);

private:
    struct Instr;
    struct Program;
    struct Pending;

    bool validGroup(int g) const { return g >= 0 && g < static_cast<int>(groups.size()); }
    std::vector<int8_t>* currentCode();
    std::string groupPrefix() const;
    int findVar(const std::string& fullName) const;
    void indexVars() const;
    int findArray(const std::string& fullName) const;
    void clearGroupCode(int g);
    void markDirty(int g);
    void markAllDirty();
    void emit(int byte);
    void addError(const std::string& raw, const std::string& text);
    void addWarning(const std::string& text);
    void runtimeWarning(int pointer, const char* what);
    void printLine(int pointer, double value);
    int translate(const std::string& compact, int pos, int& errorCode, int baseDepth,
                  bool stopAtClose);
    bool decode(int g);
    // The steps of decode: one instruction at pos (left on its last byte),
    // a store's target, a reserved code's storage slot, the jump targets as
    // instruction indexes, and the stack depth on every path. Inlined where
    // a call per instruction would slow the decoding of every cell's program.
    [[gnu::always_inline]] inline bool decodeInstruction(const std::vector<int8_t>& code, int& pos,
                                                         Instr& in, long long& target);
    bool decodeStore(const std::vector<int8_t>& code, int& pos, Instr& in);
    bool decodeReservedSlot(int c, int& pos, Instr& in);
    static bool resolveJumps(Program& prog, std::vector<int>& startOf,
                             const std::vector<long long>& jumpByte, int size);
    [[gnu::always_inline]] static inline bool stackDepthsFit(const Program& prog);
    int run(Program& program);
    double elementIndexGuard(double index, int size, int pointer, int& slot);

    std::vector<std::unique_ptr<Program>> programs_;
    // Constants each group appended at its last compilation, so that
    // recompiling a group (compile_and_go per cell) reuses the pool's tail.
    std::vector<std::pair<size_t, size_t>> poolRange_;
    // The first position in localVar of each upper-cased name, beside the
    // list, so that a group of many statements does not search the whole
    // list for every name. Hosts append to localVar or copy a whole list
    // into a fresh evaluator; the index takes in what it has not seen yet
    // and starts again when the list shrank or a hit no longer matches.
    mutable std::unordered_map<std::string, int> varIndex_;
    mutable size_t varIndexed_ = 0;
};
