/*
 * Keeps what the equation groups are built from: each group's byte code, and the constants,
 * variables, arrays and reserved names that the code refers to by number. The translator appends
 * opcodes with emit() and operands with putadd(), while getadd() reads operands back. These
 * writers work on the current group, which must be valid, or they change nothing. Each of them
 * marks the group's decoded program dirty, because it no longer matches the bytes. Variable, array
 * and constant numbers in the code count from 1.
 */
#include "equation/EquationEval.h"

#include "equation/EquationText.h"
#include "equation/EvalProgram.h"

REquationEval::REquationEval(int groupCount_, int maxWarning_)
    : groupCount(groupCount_ > 0 ? groupCount_ : 0), maxWarning(maxWarning_) {
    groups.resize(static_cast<size_t>(groupCount));
    programs_.resize(groups.size());
    for (auto& p : programs_)
        p = std::make_unique<Program>();
    poolRange_.assign(groups.size(), {0, 0});
}

// Stands where Program is a complete type, as deleting the programs made above requires.
REquationEval::~REquationEval() = default;

// Returns 0 when added, 1 when the name is taken in any case of letters, 2 when the code lies
// outside 1..30 and 61..90.
int REquationEval::DefineReservedName(const std::string& name, int code, int size) {
    if (code < 1 || code > 90 || (code > 30 && code < 61)) return 2;
    for (const auto& r : reserved)
        if (eqtext::equalsNoCase(r.name, name)) return 1;
    if (size < 0) size = 0;
    reserved.push_back({eqtext::upperCase(name), code, size});
    reservedSize[static_cast<size_t>(code)] = size;
    // One slot more than the size, so subscripts 1..size index directly and a name without
    // subscript uses slot 0. All start as null.
    reservedAddress[static_cast<size_t>(code)].assign(static_cast<size_t>(size) + 1, nullptr);
    // Decoded code holds pointers into these slot arrays.
    markAllDirty();
    return 0;
}

// Null stands both for a code or index out of range and for a slot whose address has not been set.
double* REquationEval::GetVariableAddress(int code, int index) const {
    if (code < 0 || code >= kCodeCount) return nullptr;
    const auto& slots = reservedAddress[static_cast<size_t>(code)];
    if (index < 0 || index >= static_cast<int>(slots.size())) return nullptr;
    return slots[static_cast<size_t>(index)];
}

// compile() checks assignments against this code, so it must be set before the group is compiled.
void REquationEval::SetAllowedCode(int group, int code) {
    if (validGroup(group)) groups[static_cast<size_t>(group)].allowedCode = code;
}

std::vector<int8_t>* REquationEval::currentCode() {
    if (!validGroup(currentGroup)) return nullptr;
    return &groups[static_cast<size_t>(currentGroup)].code;
}

// Keeps equal names in different groups apart, and local names apart from globals, whose prefix
// starts with "G"; all share one list.
std::string REquationEval::groupPrefix() const {
    std::string prefix(1, 'E');
    prefix += eqtext::formatInt(currentGroup, 3, true);
    prefix += ':';
    return prefix;
}

void REquationEval::indexVars() const {
    // A shorter list means entries were removed, so the index is built anew; otherwise just the
    // added names are indexed.
    if (localVar.size() < varIndexed_) {
        varIndex_.clear();
        varIndexed_ = 0;
    }
    // The first of equal names wins, as a search from the front finds it.
    for (; varIndexed_ < localVar.size(); ++varIndexed_)
        varIndex_.try_emplace(eqtext::upperCase(localVar[varIndexed_].name),
                              static_cast<int>(varIndexed_));
}

int REquationEval::findVar(const std::string& fullName) const {
    indexVars();
    const std::string key = eqtext::upperCase(fullName);
    auto hit = varIndex_.find(key);
    if (hit == varIndex_.end()) return -1;
    const size_t i = static_cast<size_t>(hit->second);
    // Names can change without the count changing, so a hit is checked against the list itself.
    if (i < localVar.size() && eqtext::equalsNoCase(localVar[i].name, fullName)) return hit->second;
    // The list was changed in place: index it again.
    varIndex_.clear();
    varIndexed_ = 0;
    indexVars();
    hit = varIndex_.find(key);
    return hit == varIndex_.end() ? -1 : hit->second;
}

int REquationEval::findArray(const std::string& fullName) const {
    for (size_t i = 0; i < localArray.size(); ++i)
        if (eqtext::equalsNoCase(localArray[i].name, fullName)) return static_cast<int>(i);
    return -1;
}

void REquationEval::markDirty(int g) {
    if (validGroup(g)) programs_[static_cast<size_t>(g)]->dirty = true;
}

void REquationEval::markAllDirty() {
    for (auto& p : programs_)
        p->dirty = true;
}

void REquationEval::clearGroupCode(int g) {
    if (!validGroup(g)) return;
    auto& range = poolRange_[static_cast<size_t>(g)];
    // The group's own constants at the pool's tail are referred to by nothing
    // else once its code is gone.
    if (range.second == constantPool.size() && range.first <= range.second)
        constantPool.resize(range.first);
    range = {constantPool.size(), constantPool.size()};
    groups[static_cast<size_t>(g)].code.clear();
    markDirty(g);
}

void REquationEval::emit(int byte) {
    if (auto* code = currentCode()) {
        code->push_back(static_cast<int8_t>(byte));
        markDirty(currentGroup);
    }
}

// Adds two messages, the statement's text and then the error.
void REquationEval::addError(const std::string& raw, const std::string& text) {
    ++errorCount;
    message.push_back(eqtext::echo(raw));
    message.push_back(eqtext::echo(text));
}

void REquationEval::addWarning(const std::string& text) {
    ++warningCount;
    // The count goes up first: with a maximum of 10, warnings 1 to 9 are stored and later ones
    // only counted.
    if (warningCount < maxWarning) message.push_back(eqtext::echo(text));
}

// Returns 0 if the variable exists and 1 if it was created here with the value 0; index is set
// either way.
int REquationEval::getvar(const std::string& name, int& index) {
    const std::string full = groupPrefix() + name;
    const int found = findVar(full);
    if (found >= 0) {
        index = found + 1;
        return 0;
    }
    localVar.push_back({full, 0.0});
    index = static_cast<int>(localVar.size());
    return 1;
}

int REquationEval::getglobal(const std::string& name, int& index) {
    const std::string full = "G000:" + name;
    const int found = findVar(full);
    if (found >= 0) {
        index = found + 1;
        return 0;
    }
    localVar.push_back({full, 0.0});
    index = static_cast<int>(localVar.size());
    return 1;
}

// Unlike getvar(), creates nothing: an unknown name returns 1 and leaves number untouched.
int REquationEval::getarray(const std::string& name, int& number) const {
    const int found = findArray(groupPrefix() + name);
    if (found < 0) return 1;
    number = found + 1;
    return 0;
}

// Inserts value in base 100, lowest digit first, each digit plus 1 and the last byte negated to
// mark the end. 250 has the digits 50 and 2 and becomes 51, -3; 0 becomes -1. Returns the number
// of bytes, which compile() needs to move later positions.
int REquationEval::putadd(int value, int position) {
    auto* code = currentCode();
    if (!code) return 0;
    if (value < 0) value = 0;
    if (position < 0) position = 0;
    if (position > static_cast<int>(code->size())) position = static_cast<int>(code->size());
    int8_t bytes[6];
    int n = 0;
    do {
        bytes[n++] = static_cast<int8_t>(value % 100 + 1);
        value /= 100;
    } while (value > 0);
    bytes[n - 1] = static_cast<int8_t>(-bytes[n - 1]);
    code->insert(code->begin() + position, bytes, bytes + n);
    markDirty(currentGroup);
    return n;
}

// Same encoding in a fixed width, padded with zero digits: 7 in width 3 is 8, 1, -1. Returns 0 on
// success and 1 if the value does not fit, not a length.
int REquationEval::putaddEx(int value, int position, int width) {
    auto* code = currentCode();
    if (!code) return 1;
    if (width < 1 || width > 5 || value < 0) return 1;
    // The limit for width 5 is 10,000,000,000, too large for an int.
    long long limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 100;
    if (value >= limit) return 1;
    if (position < 0 || position > static_cast<int>(code->size())) return 1;
    int8_t bytes[5];
    for (int i = 0; i < width; ++i) {
        bytes[i] = static_cast<int8_t>(value % 100 + 1);
        value /= 100;
    }
    bytes[width - 1] = static_cast<int8_t>(-bytes[width - 1]);
    code->insert(code->begin() + position, bytes, bytes + width);
    markDirty(currentGroup);
    return 0;
}

// Expects position on the byte before the operand and leaves it on the operand's last byte. 51, -3
// reads as 50 + 2*100 = 250. Returns -1 if the code ends early, no negative byte comes within
// five, or the value exceeds an int.
int REquationEval::getadd(int& position) const {
    if (!validGroup(currentGroup)) return -1;
    const auto& code = groups[static_cast<size_t>(currentGroup)].code;
    long long value = 0;
    long long scale = 1;
    for (int i = 0; i < 5; ++i) {
        const int p = position + 1;
        if (p < 0 || p >= static_cast<int>(code.size())) return -1;
        position = p;
        const int b = code[static_cast<size_t>(p)];
        if (b == 0 || b < -100) return -1;
        const int digit = (b < 0 ? -b : b) - 1;
        value += digit * scale;
        if (b < 0) return value > 0x7fffffff ? -1 : static_cast<int>(value);
        scale *= 100;
    }
    return -1;
}

void REquationEval::ShiftPointer(int delta, int position) {
    // A statement starting exactly at the position moves too, since the new bytes belong to the
    // jump before it.
    for (auto& e : compileList)
        if (e.codePos >= position) e.codePos += delta;
}
