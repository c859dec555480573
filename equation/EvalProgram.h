#pragma once
// The byte code of a group decoded once into fixed-size instructions that
// run without allocating or re-reading operands. Private to the evaluator.
#include <cstdint>
#include <vector>

#include "equation/EquationEval.h"

enum class EvalOp : uint8_t {
    Reserved, // push *slot (slot = the code's bound storage pointer)
    Variable, // push *var
    Constant, // push k
    Add,
    Sub,
    Mul,
    Div,
    Pow,
    IntPow,
    Greater,
    GreaterEqual,
    Equal,
    LessEqual,
    Less,
    Near,
    And,
    Or,
    NotEqual,
    Function, // fn = function number
    Element,  // index = local-array position (0-based)
    Jump,     // index = instruction to continue at
    JumpIfFalse,
    StoreVariable,
    StoreElement,
    StoreReserved,
    Print,
};

struct REquationEval::Instr {
    EvalOp op;
    uint8_t fn;
    int32_t pointer; // code position reported by warnings and PRINT lines
    union {
        double k;
        double* var;
        double* const* slot;
        int32_t index;
    };
};

struct REquationEval::Program {
    std::vector<Instr> ins;
    size_t codeSize = 0; // size of the byte code it was decoded from
    bool dirty = true;
    bool valid = false;
};
