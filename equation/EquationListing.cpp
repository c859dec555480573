// Compile listing, and the programmatic interface to named variables and
// local arrays.
#include <algorithm>
#include <fstream>

#include "equation/EquationText.h"
#include "equation/EquationEval.h"

namespace {

// Appends text to the listing file; a file that cannot be opened is skipped.
void appendToFile(const std::string& path, const std::string& text) {
    // Opened in binary mode so that the CR LF pairs written by the callers are not changed on
    // platforms that translate line ends. The file is closed again after each call.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (!out) return;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

} // namespace

// Both numbers arrive counted from 0 and are listed from 1. Only the first row shows a code
// position; the other rows of a statement have a blank field of their own line number.
void REquationEval::SymFileOut(int line, int codePos, const std::string& text) {
    if (eqtext::trim(symFileName).empty()) return;
    std::string out = eqtext::formatInt(line + 1, 6, false) + "@" +
                      eqtext::formatInt(codePos + 1, 6, true) + ":  ";
    int number = line + 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            ++number;
            out += "\r\n";
            out += eqtext::formatInt(number, 6, false) + "@      :  ";
            continue;
        }
        out += c;
    }
    out += "\r\n";
    appendToFile(symFileName, out);
}

void REquationEval::SymFileWriteLine(const std::string& line) {
    if (eqtext::trim(symFileName).empty()) return;
    appendToFile(symFileName, line + "\r\n");
}

// Returns 1 for a new variable and 0 for a known one, whose value is kept and the argument
// ignored. The index counts from 1, as in the byte code, while getvarvalue and delvarvalue take
// positions from 0.
int REquationEval::regvar(const std::string& name, int& index, double value) {
    const std::string full = groupPrefix() + name;
    const int found = findVar(full);
    if (found >= 0) {
        index = found + 1;
        return 0;
    }
    localVar.push_back({full, value});
    index = static_cast<int>(localVar.size());
    return 1;
}

int REquationEval::getvarvalue(int position, std::string& name, double& value) const {
    if (position < 0 || position >= static_cast<int>(localVar.size())) return -1;
    const auto& v = localVar[static_cast<size_t>(position)];
    // Removes the five-character prefix, so E003:RAIN is given back as RAIN.
    name = v.name.size() > 5 ? v.name.substr(5) : std::string();
    value = v.value;
    return 0;
}

// Only the value is cleared. Erasing the entry would renumber later variables, which byte code
// refers to by position, and leave decoded instructions with dangling addresses.
int REquationEval::delvarvalue(int position) {
    if (position < 0 || position >= static_cast<int>(localVar.size())) return -1;
    localVar[static_cast<size_t>(position)].value = 0.0;
    return 0;
}

int REquationEval::regarray(const std::string& name, int size) {
    return regarrayvalue(name, size, nullptr);
}

// Returns 1 for a name already in use, tested before the size, and 2 for a size below 1. When
// given, values must hold at least size numbers; null means all zeros.
int REquationEval::regarrayvalue(const std::string& name, int size, const double* values) {
    const std::string full = groupPrefix() + name;
    if (findArray(full) >= 0) return 1;
    if (size <= 0) return 2;
    RLocalArray a;
    a.name = full;
    a.size = size;
    a.value.assign(static_cast<size_t>(size), 0.0);
    if (values) std::copy(values, values + size, a.value.begin());
    localArray.push_back(std::move(a));
    return 0;
}

int REquationEval::delarray(const std::string& name) {
    const int found = findArray(groupPrefix() + name);
    if (found < 0) return 1;
    localArray.erase(localArray.begin() + found);
    // Decoded programs hold list positions, so after a removal they have to be checked against the
    // shorter list.
    markAllDirty();
    return 0;
}

// Keeps the leading elements and fills new ones with zero. A missing array is created and 1
// returned. Programs need no decoding here, since run reads the size at each access.
int REquationEval::resizearray(const std::string& name, int size) {
    if (size <= 0) return 2;
    const int found = findArray(groupPrefix() + name);
    if (found < 0) {
        regarray(name, size);
        return 1;
    }
    auto& a = localArray[static_cast<size_t>(found)];
    a.value.resize(static_cast<size_t>(size), 0.0);
    a.size = size;
    return 0;
}

// The caller owns the returned copy, and changing it does not affect the array. A position out of
// range gives null and leaves name and size untouched.
std::unique_ptr<double[]> REquationEval::getarrayvalue(int position, std::string& name,
                                                       int& size) const {
    if (position < 0 || position >= static_cast<int>(localArray.size())) return nullptr;
    const auto& a = localArray[static_cast<size_t>(position)];
    name = a.name.size() > 5 ? a.name.substr(5) : std::string();
    size = a.size;
    auto copy = std::make_unique<double[]>(a.value.size());
    std::copy(a.value.begin(), a.value.end(), copy.get());
    return copy;
}

void REquationEval::resetarray() {
    localArray.clear();
    markAllDirty();
}
