// The evaluator's register program: a formula channel or a model step computes its formula
// once per item, and the steps of CompileProgram store every result in its token only to
// read it back at the next step. Here the postfix list is compiled into operations that keep
// the value in hand in a register and take their other operand from where it already is: a
// constant, a channel's slot, or a small stack of the running function. The operations are
// those of Compute, in the order of the postfix list, so each evaluation gives the same bits
// and the same first error as the walk.
#include "core/CxxEval.h"

#include "core/CxxEvalCompute.h"
#include "core/CxxSentinel.h"

#include <cmath>
#include <vector>

using namespace upex_eval_compute;

namespace {

// IsMissing, with the one comparison every value makes first: both marks lie in a narrow
// range that measured values seldom fall in.
[[gnu::always_inline]] inline bool MissingMark(double v) {
    return v <= kMissingValue && v >= kFailedValue && IsMissing(v);
}

constexpr std::int32_t kRegisterKinds = kEvalLastBase + 1;

// How an operation finds its operands; the value in hand is the left operand unless said.
enum RegisterForm : std::int32_t {
    kFormUnary = 0,     // the value in hand is the argument
    kFormStack = 1,     // the left operand waits on the stack, the right is in hand
    kFormConstant = 2,  // the right operand is a constant
    kFormSlot = 3,      // the right operand is read from a slot
    kFormConstLeft = 4, // the left operand is a constant, the right is in hand
    kFormSlotConst = 5, // puts the value in hand down, then takes (slot op constant)
    kFormSlotSlot = 6,  // puts the value in hand down, then takes (slot op other slot)
    kForms = 7
};

constexpr std::int32_t RegisterCode(std::int32_t form, std::int32_t kind) {
    return form * kRegisterKinds + kind;
}

// The codes beside the operations.
constexpr std::int32_t kPushConstant = kForms * kRegisterKinds;
constexpr std::int32_t kPushSlot = kPushConstant + 1;
constexpr std::int32_t kPushRead = kPushConstant + 2;
constexpr std::int32_t kEnd = kPushConstant + 3;
// The terms of a sum: in hand +/- (slot times/over constant), one operation for three.
constexpr std::int32_t kAddTimes = kPushConstant + 4;
constexpr std::int32_t kAddOver = kPushConstant + 5;
constexpr std::int32_t kSubtractTimes = kPushConstant + 6;
constexpr std::int32_t kSubtractOver = kPushConstant + 7;

constexpr bool IsBinaryKind(std::int32_t kind) {
    return (kind >= kEvalAdd && kind <= kEvalPower) || (kind >= kEvalGreater && kind <= kEvalMod);
}

constexpr bool IsUnaryKind(std::int32_t kind) {
    return (kind >= kEvalUnaryPlus && kind <= kEvalLog) || (kind >= kEvalAbs && kind <= kEvalInt);
}

} // namespace

bool CxxEval::CompileRegisters(const std::vector<const double*>& slotOf,
                               const std::vector<std::int32_t>& readerOf) {
    std::vector<RegisterOp>& code = m_program.registers;
    code.clear();
    if (m_postfix.empty())
        return false;
    // What stands for each operand still to be used: a constant or a slot not read yet
    // (nothing emitted for it), or a value the program holds (in hand, or on the stack below
    // it in the same order).
    enum class Held { Constant, Slot, Value };
    struct Entry {
        Held held;
        std::int32_t token;
        double constant;
        const double* slot;
    };
    std::vector<Entry> entries;
    std::vector<bool> seen(m_tokens.size(), false);
    int values = 0;
    auto emit = [&](std::int32_t c, std::int32_t place, const void* source, double constant) {
        RegisterOp op;
        op.code = c;
        op.place = place;
        op.source = source;
        op.constant = constant;
        code.push_back(op);
    };
    // Where the value in hand goes down when another is taken up.
    auto below = [&] { return values > 0 ? values - 1 : 0; };
    auto push = [&](Entry& e) {
        if (e.held == Held::Constant)
            emit(kPushConstant, below(), nullptr, e.constant);
        else if (e.held == Held::Slot)
            emit(kPushSlot, below(), e.slot, 0.0);
        else
            return;
        e.held = Held::Value;
        ++values;
    };
    // A slot is read where the list reads it: it waits only for the operation right after it.
    auto settle = [&] {
        if (!entries.empty() && entries.back().held == Held::Slot)
            push(entries.back());
    };
    auto fold = [&](std::int32_t kind, double l, double r, double& v) {
        if (kind == kEvalRand)
            return false;
        std::int32_t error = 0;
        v = Compute(kind, l, r, m_radians, 0.0, error);
        return error == 0;
    };

    for (const std::int32_t index : m_postfix) {
        if (static_cast<std::size_t>(index) >= m_tokens.size() || seen[static_cast<std::size_t>(index)])
            return false;
        seen[static_cast<std::size_t>(index)] = true;
        const CxxEvalToken& t = m_tokens[static_cast<std::size_t>(index)];
        const std::int32_t kind = t.kind;
        if (kind == kEvalNumber || slotOf[static_cast<std::size_t>(index)] ||
            readerOf[static_cast<std::size_t>(index)] >= 0) {
            settle();
            Entry e{Held::Constant, index, t.value, nullptr};
            if (kind == kEvalNumber) {
                entries.push_back(e);
            } else if (const double* slot = slotOf[static_cast<std::size_t>(index)]) {
                e.held = Held::Slot;
                e.slot = slot;
                entries.push_back(e);
            } else {
                emit(kPushRead, below(),
                     &m_program.readers[static_cast<std::size_t>(readerOf[static_cast<std::size_t>(index)])],
                     0.0);
                e.held = Held::Value;
                ++values;
                entries.push_back(e);
            }
        } else if (IsUnaryKind(kind)) {
            // A square names its base twice; every other function once.
            const bool square = kind == kEvalSquare;
            if (entries.empty() || entries.back().token != t.first ||
                (square ? t.second != t.first : t.second != -1))
                return false;
            Entry& e = entries.back();
            double v = 0.0;
            if (e.held == Held::Constant && fold(kind, e.constant, e.constant, v)) {
                e.constant = v;
            } else {
                push(e);
                emit(RegisterCode(kFormUnary, kind), 0, nullptr, 0.0);
            }
            e.token = index;
        } else if (IsBinaryKind(kind)) {
            const std::size_t n = entries.size();
            if (n < 2 || entries[n - 2].token != t.first || entries[n - 1].token != t.second)
                return false;
            Entry& l = entries[n - 2];
            Entry& r = entries[n - 1];
            double v = 0.0;
            if (l.held == Held::Constant && r.held == Held::Constant &&
                fold(kind, l.constant, r.constant, v)) {
                l.constant = v;
            } else if (r.held == Held::Constant) {
                push(l);
                RegisterOp& last = code.back();
                if (last.code == kPushSlot) {
                    // The slot just taken up is the left operand: one operation reads it.
                    last.code = RegisterCode(kFormSlotConst, kind);
                    last.constant = r.constant;
                } else {
                    emit(RegisterCode(kFormConstant, kind), 0, nullptr, r.constant);
                }
            } else if (r.held == Held::Slot && l.held == Held::Value) {
                RegisterOp& last = code.back();
                if (last.code == kPushSlot) {
                    // Both operands are slots read one after the other: one operation.
                    last.code = RegisterCode(kFormSlotSlot, kind);
                    last.other = r.slot;
                } else {
                    emit(RegisterCode(kFormSlot, kind), 0, r.slot, 0.0);
                }
            } else if (l.held == Held::Constant) {
                // The right operand is a value or a slot still to be read: taken up in hand,
                // it meets the constant there.
                push(r);
                emit(RegisterCode(kFormConstLeft, kind), 0, nullptr, l.constant);
            } else if (l.held == Held::Value) {
                RegisterOp& last = code.back();
                const std::int32_t inner = last.code - RegisterCode(kFormSlotConst, 0);
                const bool term = (kind == kEvalAdd || kind == kEvalSubtract) &&
                                  (inner == kEvalMultiply || inner == kEvalDivide);
                if (term) {
                    // (slot op constant) was taken up only to be added: fold both into one.
                    last.code = kind == kEvalAdd ? (inner == kEvalMultiply ? kAddTimes : kAddOver)
                                                 : (inner == kEvalMultiply ? kSubtractTimes : kSubtractOver);
                } else {
                    emit(RegisterCode(kFormStack, kind), values - 2, nullptr, 0.0);
                }
                --values;
            } else {
                return false;
            }
            l.held = r.held == Held::Constant && l.held == Held::Constant ? Held::Constant : Held::Value;
            l.token = index;
            entries.pop_back();
        } else {
            return false;
        }
        // One entry takes up at most two values (a slot waiting, then a reader).
        if (values > kRegisterStack - 2)
            return false;
    }
    if (entries.size() != 1 || entries.back().token != m_postfix.back())
        return false;
    push(entries.back());
    emit(kEnd, 0, nullptr, 0.0);
    return true;
}

namespace {

// Compute, with the one check the common operations need made on the result: a sum,
// difference, product or quotient below a quarter of the range met none of Compute's
// overflow, underflow or zero-divisor cases (each of those gives an infinite, a NaN or a
// magnitude near the range's end), and is the very value Compute gives. Any other result is
// computed again by Compute, which decides.
template <std::int32_t K>
[[gnu::always_inline]] inline double Quick(double l, double r, bool radians, std::int32_t& error) {
    if constexpr (K == kEvalAdd || K == kEvalSubtract || K == kEvalMultiply || K == kEvalDivide ||
                  K == kEvalSquare) {
        double v;
        if constexpr (K == kEvalAdd)
            v = l + r;
        else if constexpr (K == kEvalSubtract)
            v = l - r;
        else if constexpr (K == kEvalMultiply)
            v = l * r;
        else if constexpr (K == kEvalSquare)
            v = l * l;
        else
            v = l / r;
        // A square below a quarter of the range puts the value far below it (and a NaN or an
        // infinite fails the test): one multiplication and one comparison with a constant,
        // where the magnitude would take a mask from memory as well.
        if (v * v < kQuarterRange)
            return v;
    }
    return Compute(K, l, r, radians, 0.0, error);
}

} // namespace

// The handlers, one label per code; each ends by jumping straight to the next one's, so the
// processor predicts each jump from where it stands in the program.
#define UPEX_NEXT                                                                                            \
    do {                                                                                                     \
        ++op;                                                                                                \
        goto* table[op->code];                                                                               \
    } while (0)
#define UPEX_CHECK                                                                                           \
    if (error)                                                                                               \
        goto failed;                                                                                         \
    UPEX_NEXT
#define UPEX_SLOT (*static_cast<const double*>(op->source))

// Every base kind with its class: B binary, U unary, N none (never compiled).
// clang-format off
#define UPEX_KINDS(X, F)                                                                         \
    X(F, 0, B)  X(F, 1, B)  X(F, 2, B)  X(F, 3, B)  X(F, 4, B)  X(F, 5, U)  X(F, 6, U)  X(F, 7, U)  \
    X(F, 8, U)  X(F, 9, U)  X(F, 10, U) X(F, 11, U) X(F, 12, U) X(F, 13, N) X(F, 14, N) X(F, 15, N) \
    X(F, 16, N) X(F, 17, B) X(F, 18, B) X(F, 19, B) X(F, 20, B) X(F, 21, B) X(F, 22, B) X(F, 23, B) \
    X(F, 24, B) X(F, 25, B) X(F, 26, U) X(F, 27, U) X(F, 28, U) X(F, 29, U) X(F, 30, U) X(F, 31, U) \
    X(F, 32, U)
// clang-format on

// The table entry of form F and kind K.
#define UPEX_ENTRY(F, K, C) UPEX_ENTRY_##C##F(K),
#define UPEX_ENTRY_U0(K) &&unary_##K
#define UPEX_ENTRY_U1(K) &&bad
#define UPEX_ENTRY_U2(K) &&bad
#define UPEX_ENTRY_U3(K) &&bad
#define UPEX_ENTRY_U4(K) &&bad
#define UPEX_ENTRY_U5(K) &&bad
#define UPEX_ENTRY_B0(K) &&bad
#define UPEX_ENTRY_B1(K) &&stack_##K
#define UPEX_ENTRY_B2(K) &&constant_##K
#define UPEX_ENTRY_B3(K) &&slot_##K
#define UPEX_ENTRY_B4(K) &&constLeft_##K
#define UPEX_ENTRY_B5(K) &&slotConst_##K
#define UPEX_ENTRY_N0(K) &&bad
#define UPEX_ENTRY_N1(K) &&bad
#define UPEX_ENTRY_N2(K) &&bad
#define UPEX_ENTRY_N3(K) &&bad
#define UPEX_ENTRY_N4(K) &&bad
#define UPEX_ENTRY_N5(K) &&bad
#define UPEX_ENTRY_U6(K) &&bad
#define UPEX_ENTRY_B6(K) &&slotSlot_##K
#define UPEX_ENTRY_N6(K) &&bad

#define UPEX_HANDLERS(F, K, C) UPEX_HANDLERS_##C(K)
#define UPEX_HANDLERS_N(K)
#define UPEX_HANDLERS_U(K)                                                                                   \
    unary_##K : x = Quick<K>(x, x, radians, error);                                                          \
    UPEX_CHECK;
#define UPEX_HANDLERS_B(K)                                                                                   \
    stack_##K : x = Quick<K>(stack[op->place], x, radians, error);                                           \
    UPEX_CHECK;                                                                                              \
    constant_##K : x = Quick<K>(x, op->constant, radians, error);                                            \
    UPEX_CHECK;                                                                                              \
    slot_##K : {                                                                                             \
        const double r = UPEX_SLOT;                                                                          \
        if (MissingMark(r))                                                                                  \
            goto missing;                                                                                    \
        x = Quick<K>(x, r, radians, error);                                                                  \
        UPEX_CHECK;                                                                                          \
    }                                                                                                        \
    constLeft_##K : x = Quick<K>(op->constant, x, radians, error);                                           \
    UPEX_CHECK;                                                                                              \
    slotConst_##K : {                                                                                        \
        const double l = UPEX_SLOT;                                                                          \
        if (MissingMark(l))                                                                                  \
            goto missing;                                                                                    \
        stack[op->place] = x;                                                                                \
        x = Quick<K>(l, op->constant, radians, error);                                                       \
        UPEX_CHECK;                                                                                          \
    }                                                                                                        \
    slotSlot_##K : {                                                                                         \
        const double l = UPEX_SLOT;                                                                          \
        if (MissingMark(l))                                                                                  \
            goto missing;                                                                                    \
        const double r = *op->other;                                                                         \
        if (MissingMark(r))                                                                                  \
            goto missing;                                                                                    \
        stack[op->place] = x;                                                                                \
        x = Quick<K>(l, r, radians, error);                                                                  \
        UPEX_CHECK;                                                                                          \
    }
#define UPEX_TERM(NAME, OUTER, INNER)                                                                        \
    NAME : {                                                                                                 \
        const double l = UPEX_SLOT;                                                                          \
        if (MissingMark(l))                                                                                  \
            goto missing;                                                                                    \
        const double term = Quick<INNER>(l, op->constant, radians, error);                                   \
        if (error) {                                                                                         \
            x = term;                                                                                        \
            own = false;                                                                                     \
            goto failed;                                                                                     \
        }                                                                                                    \
        x = Quick<OUTER>(x, term, radians, error);                                                           \
        UPEX_CHECK;                                                                                          \
    }

CxxEval::Outcome CxxEval::RunRegisters() {
    // In code order: each form over the base kinds, then the codes beside the operations.
    // clang-format off
    static const void* const table[] = {
        UPEX_KINDS(UPEX_ENTRY, 0) UPEX_KINDS(UPEX_ENTRY, 1) UPEX_KINDS(UPEX_ENTRY, 2)
        UPEX_KINDS(UPEX_ENTRY, 3) UPEX_KINDS(UPEX_ENTRY, 4) UPEX_KINDS(UPEX_ENTRY, 5)
        UPEX_KINDS(UPEX_ENTRY, 6)
        &&pushConstant, &&pushSlot, &&pushRead, &&end,
        &&addTimes, &&addOver, &&subtractTimes, &&subtractOver,
    };
    // clang-format on
    static_assert(sizeof table / sizeof table[0] == kSubtractOver + 1, "a code without its handler");

    const RegisterOp* op = m_program.registers.data();
    const bool radians = m_radians;
    double stack[kRegisterStack];
    double x = 0.0;
    std::int32_t error = 0;
    // Whether the failure is the operation the op stands for, whose token the root may be.
    bool own = true;

    goto* table[op->code];

pushConstant:
    stack[op->place] = x;
    x = op->constant;
    UPEX_NEXT;
pushSlot:
    stack[op->place] = x;
    x = UPEX_SLOT;
    if (MissingMark(x)) {
        error = kEvalErrorOperand;
        goto failed;
    }
    UPEX_NEXT;
pushRead : {
    stack[op->place] = x;
    const ResolvedOperand& r = *static_cast<const ResolvedOperand*>(op->source);
    // Read through a copy: the value in hand must never have its address taken, or it would
    // live in memory for the whole run.
    double v = 0.0;
    const bool ok = r.read(*this, r.source, v);
    x = v;
    if (!ok) {
        error = kEvalErrorOperand;
        goto failed;
    }
    UPEX_NEXT;
}
    UPEX_TERM(addTimes, kEvalAdd, kEvalMultiply)
    UPEX_TERM(addOver, kEvalAdd, kEvalDivide)
    UPEX_TERM(subtractTimes, kEvalSubtract, kEvalMultiply)
    UPEX_TERM(subtractOver, kEvalSubtract, kEvalDivide)
    UPEX_KINDS(UPEX_HANDLERS, 0)

end : {
    m_error = 0;
    m_tokens[m_program.root].value = x;
    return {x, true};
}
bad:
    error = kEvalErrorOperand;
    own = false;
    goto failed;
missing:
    // A slot read by an operation is the operand's token, never the root.
    error = kEvalErrorOperand;
    own = false;
failed : {
    m_error = error;
    // The walk leaves each token it reached with what it computed and stops at the first
    // error; its caller reads the root's token, which the failing operation is only when it
    // is the last one.
    double& root = m_tokens[m_program.root].value;
    if (own && op[1].code == kEnd)
        root = x;
    return {root, false};
}
}

#undef UPEX_TERM
#undef UPEX_HANDLERS_B
#undef UPEX_HANDLERS_U
#undef UPEX_HANDLERS_N
#undef UPEX_HANDLERS
#undef UPEX_ENTRY_N6
#undef UPEX_ENTRY_B6
#undef UPEX_ENTRY_U6
#undef UPEX_ENTRY_N5
#undef UPEX_ENTRY_N4
#undef UPEX_ENTRY_N3
#undef UPEX_ENTRY_N2
#undef UPEX_ENTRY_N1
#undef UPEX_ENTRY_N0
#undef UPEX_ENTRY_B5
#undef UPEX_ENTRY_B4
#undef UPEX_ENTRY_B3
#undef UPEX_ENTRY_B2
#undef UPEX_ENTRY_B1
#undef UPEX_ENTRY_B0
#undef UPEX_ENTRY_U5
#undef UPEX_ENTRY_U4
#undef UPEX_ENTRY_U3
#undef UPEX_ENTRY_U2
#undef UPEX_ENTRY_U1
#undef UPEX_ENTRY_U0
#undef UPEX_ENTRY
#undef UPEX_KINDS
#undef UPEX_SLOT
#undef UPEX_CHECK
#undef UPEX_NEXT
