// A formula compiled for whole columns: formula channels recalculate a million items at a
// time, and walking the postfix list once per item spends more time dispatching than
// computing. The postfix order is compiled once into instructions (constant parts folded)
// and each instruction runs over a block of rows before the next one starts; each row keeps
// the first error it meets, so every row ends exactly as the evaluator's own Evaluate
// would have left it: the same value when it succeeds, the same error when it fails.
#pragma once

#include "core/CxxEval.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class CxxEvalColumns {
public:
    // Rows computed per instruction: small enough for the block registers to stay in the
    // first-level cache, large enough for the dispatch to vanish behind the arithmetic.
    static constexpr std::size_t kBlockRows = 256;

    // The column a derived operand token reads, 0 or more; -1 when the token has no column
    // (its value depends on more than its row), which keeps the formula item by item.
    using ColumnOf = std::function<int(const CxxEvalToken& token)>;

    // Compiles the evaluator's postfix list and angle unit. False, and CanRunAsColumns
    // false, when a column pass could not give the item-by-item values: nothing to
    // evaluate, random numbers (their sequence runs across items), an operand without a
    // column, an operand computed nowhere before its use, or a damaged list.
    bool Compile(const CxxEval& eval, const ColumnOf& columnOf);
    bool CanRunAsColumns() const { return m_compiled; }
    // One more than the highest column an operand reads.
    int GetColumnCount() const { return m_columnCount; }
    // Values that mark a missing operand: a column holding one of them fails the row with
    // kEvalErrorOperand where the operand is read, as an evaluation hook reports a value it
    // does not have. None by default.
    void SetMissingMarkers(std::vector<double> markers) { m_missing = std::move(markers); }

    // What a failed row holds: `failed` after an overflow, an underflow or a domain error,
    // `missing` after any other error, the way the engine marks its values. Without it a
    // failed row's value is unspecified.
    void SetFailureValues(double missing, double failed);

    // Computes rows 0 to rows - 1, reading operand column k at columns[k][row]. Each row's
    // value goes to out and, when errors is given, its first error (kEvalOk when none) to
    // errors. Nothing is allocated after the first call, so callers may run a long column
    // in slices. True when no row failed.
    bool Run(const double* const* columns, std::size_t rows, double* out, std::int32_t* errors = nullptr);

    // The number of instructions left after folding (for tests of the folding).
    std::size_t GetInstructionCount() const { return m_code.size(); }

private:
    enum class Source : std::uint8_t { Register, Constant, Column };
    struct Operand {
        Source source = Source::Constant;
        std::int32_t index = 0; // register, constant or column
    };
    struct Instruction {
        std::int32_t op = 0;
        Operand a, b;
        std::int32_t target = 0; // register
    };

    bool AddConstant(double value, Operand& operand);
    const double* Resolve(const Operand& operand, const double* const* columns, std::size_t base) const;

    bool m_compiled = false;
    bool m_radians = true;
    int m_columnCount = 0;
    int m_registerCount = 0;
    std::vector<Instruction> m_code;
    // The columns the operands read, each once.
    std::vector<std::int32_t> m_columns;
    Operand m_root;
    std::vector<double> m_constants;
    std::vector<double> m_missing;
    bool m_markFailures = false;
    double m_missingValue = 0.0;
    double m_failedValue = 0.0;
    // Registers, then each constant spread over a block.
    std::vector<double> m_block;
};
