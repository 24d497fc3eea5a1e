#include "engine/acquisition/CjeModelSteps.h"

#include "core/CxxEval.h"
#include "core/CxxEvalCompute.h"
#include "core/CxxSentinel.h"
#include "engine/document/channels/CjeChannelItem.h"
#include "engine/document/channels/CjeChannelTime.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/objects/CjeReadings.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"

#include <cfloat>
#include <cmath>
#include <typeinfo>

namespace {

using upex_eval_compute::kQuarterRange;
using upex_eval_compute::kRootRange;

// The walk's loading of a reference: the value is copied to the token's register, and a
// missing one fails the formula as a missing reference fails the evaluator.
constexpr std::int32_t kLoad = -1;

// The operations a step computes here; the rest (random numbers, whatever a later evaluator
// adds) leave the model to the item loop.
bool IsStepOperation(std::int32_t kind) {
    return (kind >= kEvalAdd && kind <= kEvalLog) || (kind >= kEvalGreater && kind <= kEvalAbs) ||
           (kind >= kEvalTan && kind <= kEvalInt);
}

// One operation through the evaluator's own computation, so that a step's bits and errors
// cannot drift from the item loop's; out of line, as only the rare cases come here.
[[gnu::noinline]] double Apply(std::int32_t kind, double l, double r, bool radians, bool& failed) {
    std::int32_t error = 0;
    const double v = upex_eval_compute::Compute(kind, l, r, radians, 0.0, error);
    if (error != 0)
        failed = true;
    return v;
}

// What the variable makes of its formula's value at the item (CjeChannelVariable::Evaluate).
inline double VariableValue(bool rate, bool fromInitial, int item, double live, double value) {
    if (rate)
        return item <= 0 ? live : CjeChannelVariable::AddRate(live, value);
    if (item == 0 && fromInitial)
        return live;
    return value;
}

} // namespace

std::int32_t CjeModelSteps::SlotOf(const CjeSOB* object) const {
    for (std::size_t i = 0; i < m_slotObjects.size(); ++i)
        if (m_slotObjects[i] == object)
            return static_cast<std::int32_t>(i);
    return -1;
}

bool CjeModelSteps::Prepare(CjeDoc& doc, int first, int end) {
    m_members.clear();
    m_formulas.clear();
    m_ops.clear();
    m_checks.clear();
    m_constants.clear();
    m_slotObjects.assign(1, nullptr);
    m_read.assign(1, 0);
    m_registers.assign(1, HUGE_VAL);
    // A recalculation hands formulas their values from its columns; only the loop has that.
    if (end <= first || CjeDoc::RunningRecalcPass() != 0)
        return false;
    for (CjeSOB* object : doc.GetSys()->GetEvaluation()) {
        Member member;
        const std::type_info& type = typeid(*object);
        if (type == typeid(CjeChannelTime)) {
            auto* time = static_cast<CjeChannelTime*>(object);
            // A model steps explicit times from its time base, not from the grid.
            if (time->HasIrregularTimes() || !time->PrepareSenseBlock(first, end))
                return false;
            member.kind = MemberKind::Time;
            member.channel = time;
        } else if (type == typeid(CjeChannelItem)) {
            auto* item = static_cast<CjeChannelItem*>(object);
            if (!item->PrepareSenseBlock(first, end))
                return false;
            member.kind = MemberKind::Item;
            member.channel = item;
        } else if (type == typeid(CjeChannelVariable)) {
            auto* variable = static_cast<CjeChannelVariable*>(object);
            member.channel = member.variable = variable;
            if (variable->HasEvalTokens()) {
                member.kind = MemberKind::Formula;
            } else if (variable->GetKind() == CjeSOBKind::SteppedVariable) {
                member.kind = MemberKind::Stepped;
            } else {
                // A free variable takes the user's value, live while the run goes on.
                return false;
            }
        } else {
            return false;
        }
        member.slot = static_cast<std::int32_t>(m_registers.size());
        m_registers.push_back(0.0);
        m_slotObjects.push_back(member.channel);
        m_read.push_back(0);
        m_members.push_back(std::move(member));
    }
    for (Member& member : m_members) {
        if (member.kind != MemberKind::Formula)
            continue;
        auto* definition = member.variable->GetDefinition();
        if (!definition || typeid(*definition) != typeid(CjeFormula))
            return false;
        auto* formula = static_cast<CjeFormula*>(definition);
        CjeEval* eval = formula->GetEvaluator();
        if (!eval || typeid(*eval) != typeid(CjeEval))
            return false;
        Formula compiled;
        compiled.rate = formula->IsRateForm();
        compiled.fromInitial = formula->StartsFromInitial();
        if (!CompileFormula(*eval, compiled))
            return false;
        member.formula = static_cast<std::int32_t>(m_formulas.size());
        m_formulas.push_back(compiled);
    }
    return true;
}

bool CjeModelSteps::CompileFormula(CjeEval& eval, Formula& formula) {
    if (eval.m_usesHash)
        return false;
    const CxxEvalTokenV& tokens = eval.GetTokens();
    const CxxEvalPostfixV& postfix = eval.GetPostfix();
    if (postfix.empty())
        return false;
    const std::int32_t count = static_cast<std::int32_t>(tokens.size());
    const std::int32_t base = static_cast<std::int32_t>(m_registers.size());
    // Each token's register, and where an operation reads it: a reference in place from its
    // slot, anything else from the register, once computed.
    std::vector<std::int32_t> source(tokens.size(), -1);
    std::vector<bool> ready(tokens.size(), false);
    m_registers.resize(m_registers.size() + tokens.size(), 0.0);
    m_slotObjects.resize(m_registers.size(), nullptr);
    m_read.resize(m_registers.size(), 0);
    for (std::int32_t i = 0; i < count; ++i) {
        const CxxEvalToken& t = tokens[static_cast<std::size_t>(i)];
        if (t.kind == kEvalNumber) {
            m_registers[static_cast<std::size_t>(base + i)] = t.value;
            source[static_cast<std::size_t>(i)] = base + i;
            ready[static_cast<std::size_t>(i)] = true;
        }
    }
    std::vector<Op> walk;
    formula.firstOp = static_cast<std::int32_t>(m_ops.size());
    formula.firstCheck = static_cast<std::int32_t>(m_checks.size());
    for (const std::int32_t entry : postfix) {
        if (entry < 0 || entry >= count)
            return false;
        const CxxEvalToken& t = tokens[static_cast<std::size_t>(entry)];
        const std::int32_t target = base + entry;
        if (t.kind == kEvalNumber)
            continue;
        if (t.kind == kEvalChannel || t.kind == kEvalConstant) {
            const CjeEvalTokenExtra* x = CjeEval::ExtraOf(t);
            if (!x)
                return false;
            std::int32_t slot = -1;
            if (t.kind == kEvalChannel) {
                // Only the model's own channels: any other's value is not stepped here.
                slot = x->first ? SlotOf(x->first) : -1;
                if (slot < 0)
                    return false;
            } else {
                if (!x->constant)
                    return false;
                slot = SlotOf(x->constant);
                if (slot < 0) {
                    slot = static_cast<std::int32_t>(m_registers.size());
                    m_registers.push_back(0.0);
                    m_slotObjects.push_back(x->constant);
                    m_read.push_back(0);
                    m_constants.push_back(x->constant);
                }
            }
            source[static_cast<std::size_t>(entry)] = slot;
            ready[static_cast<std::size_t>(entry)] = true;
            m_checks.push_back(slot);
            m_read[static_cast<std::size_t>(slot)] = 1;
            walk.push_back(Op{kLoad, target, slot, 0});
            continue;
        }
        if (!IsStepOperation(t.kind))
            return false;
        Op op{t.kind, target, 0, 0};
        Op walked{t.kind, target, 0, 0};
        for (const bool left : {true, false}) {
            const std::int32_t index = left ? t.first : t.second;
            std::int32_t in = 0, walkIn = 0;
            if (index >= count)
                return false;
            if (index >= 0) {
                // An operand the formula has not computed before holds what it held last:
                // only the evaluator's own walk has that.
                if (!ready[static_cast<std::size_t>(index)])
                    return false;
                in = source[static_cast<std::size_t>(index)];
                walkIn = base + index;
            }
            (left ? op.a : op.b) = in;
            (left ? walked.a : walked.b) = walkIn;
        }
        // An operand the operation just before computed is still at hand: the step takes
        // it from there rather than through its register.
        const bool follows = static_cast<std::int32_t>(m_ops.size()) > formula.firstOp;
        const std::int32_t previous = follows ? m_ops.back().target : -1;
        op.fromLast = (op.a == previous ? 1 : 0) | (op.b == previous ? 2 : 0);
        switch (op.kind) {
        case kEvalAdd:
        case kEvalSubtract:
        case kEvalMultiply:
        case kEvalDivide:
        case kEvalNegate:
        case kEvalSquare:
            op.code = op.kind * 4 + op.fromLast;
            break;
        default:
            op.code = -1;
            break;
        }
        source[static_cast<std::size_t>(entry)] = target;
        ready[static_cast<std::size_t>(entry)] = true;
        m_ops.push_back(op);
        walk.push_back(walked);
    }
    const std::int32_t root = postfix.back();
    formula.endOp = static_cast<std::int32_t>(m_ops.size());
    formula.endCheck = static_cast<std::int32_t>(m_checks.size());
    formula.result = source[static_cast<std::size_t>(root)];
    formula.resultIsLast = formula.endOp > formula.firstOp && m_ops.back().target == base + root;
    formula.walkResult =
        tokens[static_cast<std::size_t>(root)].kind == kEvalNumber ? formula.result : base + root;
    formula.firstWalk = static_cast<std::int32_t>(m_ops.size());
    m_ops.insert(m_ops.end(), walk.begin(), walk.end());
    formula.endWalk = static_cast<std::int32_t>(m_ops.size());
    formula.radians = eval.IsRadians();
    formula.eval = &eval;
    return true;
}

double CjeModelSteps::Walk(const Formula& formula) {
    double* r = m_registers.data();
    bool failed = false;
    for (std::int32_t i = formula.firstWalk; i < formula.endWalk; ++i) {
        const Op& op = m_ops[static_cast<std::size_t>(i)];
        if (op.kind == kLoad) {
            r[op.target] = r[op.a];
            if (IsMissing(r[op.a]))
                return kMissingValue;
            continue;
        }
        r[op.target] = Apply(op.kind, r[op.a], r[op.b], formula.radians, failed);
        if (failed)
            return kFailedValue;
    }
    return r[formula.walkResult];
}

[[gnu::always_inline]] inline double CjeModelSteps::Evaluate(const Formula& formula, bool check) {
    double* r = m_registers.data();
    if (check) {
        const std::int32_t* slots = m_checks.data();
        for (std::int32_t i = formula.firstCheck; i < formula.endCheck; ++i)
            if (IsMissing(r[slots[i]]))
                return Walk(formula);
    }
    bool failed = false;
    const Op* op = m_ops.data() + formula.firstOp;
    const Op* const end = m_ops.data() + formula.endOp;
    double v = 0.0;
    for (; op != end; ++op) {
        const double a = op->fromLast & 1 ? v : r[op->a];
        const double b = op->fromLast & 2 ? v : r[op->b];
        // The common arithmetic where its operands cannot reach the checks; the rest, and
        // every operand near the range's ends, as the evaluator computes it.
        switch (op->kind) {
        case kEvalAdd:
            v = std::fabs(a) < kQuarterRange && std::fabs(b) < kQuarterRange
                    ? a + b
                    : Apply(kEvalAdd, a, b, formula.radians, failed);
            break;
        case kEvalSubtract:
            v = std::fabs(a) < kQuarterRange && std::fabs(b) < kQuarterRange
                    ? a - b
                    : Apply(kEvalSubtract, a, b, formula.radians, failed);
            break;
        case kEvalMultiply:
            v = std::fabs(a) < kRootRange && std::fabs(b) < kRootRange
                    ? a * b
                    : Apply(kEvalMultiply, a, b, formula.radians, failed);
            break;
        case kEvalSquare:
            v = std::fabs(a) < kRootRange ? a * a : Apply(kEvalSquare, a, b, formula.radians, failed);
            break;
        case kEvalDivide:
            v = std::fabs(b) >= 1 ? a / b : Apply(kEvalDivide, a, b, formula.radians, failed);
            break;
        case kEvalNegate:
            v = -a;
            break;
        default:
            v = Apply(op->kind, a, b, formula.radians, failed);
            break;
        }
        r[op->target] = v;
    }
    // Every reference held a value: the first operation that failed fails the formula.
    return failed ? kFailedValue : r[formula.result];
}

namespace {

// A rate variable's step by a value, both with values: the sum, or the failure the item
// loop meets past the range's end.
[[gnu::noinline]] double RateStepAtTheEdge(double live, double value) {
    return VariableValue(true, false, 1, live, value);
}

// The step program's own codes beside the arithmetic's (kind * 4 + operands at hand).
enum StepCode : std::int32_t {
    kStepGeneric = 40, // + operands at hand: any other operation, the evaluator's way
    kStepColumn = 44,  // a member that depends on nothing but the item takes its value
    kStepPlain = 45,   // a formula variable takes the value of the operation just before
    kStepPlainRegister = 46,
    kStepRate = 47, // a rate variable adds it to its value
    kStepRateRegister = 48,
    kStepRowEnd = 49, // the step is done: the next row
};

// What an operation does with its value after storing it: nothing more, or the variable
// whose formula it ends takes it, plainly or as a rate.
enum StepTake : std::int32_t { kTakeNone = 0, kTakePlain = 1, kTakeRate = 2 };

} // namespace

void CjeModelSteps::Run(int first, int end) {
    const int count = end - first;
    if (count <= 0)
        return;
    double* r = m_registers.data();
    // The values before the block: the members' live values, the constants' values now.
    for (const Member& member : m_members)
        r[member.slot] = member.channel->GetLiveValue();
    for (CjeSOB* constant : m_constants)
        r[SlotOf(constant)] = constant->GetConstantValue();
    // The time, the item number and a stepped variable depend on nothing but the item: they
    // store their block first, and the formulas that read them take their values as the
    // loop reaches them in the list.
    const CjeReadingsBlock noReadings;
    bool anyMissing = false;
    m_loop.clear();
    // A variable's steps go straight into its store where it can take them in place.
    const auto columnOf = [&](Member& member) {
        if (double* stored = member.variable->SteppedColumn(first, end))
            return stored;
        member.values.resize(static_cast<std::size_t>(count));
        return member.values.data();
    };
    for (Member& member : m_members) {
        member.in = nullptr;
        member.out = nullptr;
        if (member.kind == MemberKind::Time || member.kind == MemberKind::Item) {
            member.channel->SenseBlock(first, end, noReadings);
            // The document made the room before the block: what the channel notes of the
            // room it grew itself must not mislead a later sizing.
            member.channel->TakeSensedTo();
        }
        if (member.kind == MemberKind::Formula) {
            member.out = columnOf(member);
            m_loop.push_back(&member);
            continue;
        }
        if (member.kind == MemberKind::Stepped) {
            member.out = columnOf(member);
            for (int i = first; i < end; ++i)
                member.out[i - first] = member.variable->SteppedValue(i);
            member.in = member.out;
        }
        if (!m_read[static_cast<std::size_t>(member.slot)])
            continue;
        if (member.kind != MemberKind::Stepped) {
            member.in = member.channel->GetValueColumn(first, end);
            if (!member.in) {
                member.values.resize(static_cast<std::size_t>(count));
                for (int i = first; i < end; ++i)
                    member.values[static_cast<std::size_t>(i - first)] = member.channel->GetValue(i);
                member.in = member.values.data();
            }
        }
        for (int i = 0; i < count; ++i)
            anyMissing = anyMissing || IsMissing(member.in[i]);
        m_loop.push_back(&member);
    }
    // One program for the whole step: each formula's operations, then its variable taking
    // the value, in the list's order.
    m_program.clear();
    m_columns.clear();
    m_outs.clear();
    // The value a variable just took is still at hand for the first operation of the next
    // formula, as an operation's result is for the one after it.
    std::int32_t taken = -1;
    for (std::size_t e = 0; e < m_loop.size(); ++e) {
        const Member& member = *m_loop[e];
        const std::int32_t entry = static_cast<std::int32_t>(e);
        m_columns.push_back(member.in);
        m_outs.push_back(member.out);
        if (member.formula < 0) {
            StepOp column;
            column.code = kStepColumn;
            column.a = member.slot;
            column.b = entry;
            m_program.push_back(column);
            taken = -1;
            continue;
        }
        const Formula& formula = m_formulas[static_cast<std::size_t>(member.formula)];
        for (std::int32_t i = formula.firstOp; i < formula.endOp; ++i) {
            Op op = m_ops[static_cast<std::size_t>(i)];
            if (i == formula.firstOp && taken >= 0) {
                op.fromLast = (op.a == taken ? 1 : 0) | (op.b == taken ? 2 : 0);
                if (op.code >= 0)
                    op.code = op.kind * 4 + op.fromLast;
            }
            StepOp step;
            step.code = op.code >= 0 ? op.code : kStepGeneric + op.fromLast;
            step.kind = op.kind;
            step.a = op.a;
            step.b = op.b;
            step.target = op.target;
            step.radians = formula.radians;
            m_program.push_back(step);
        }
        taken = member.slot;
        if (formula.resultIsLast && formula.endOp > formula.firstOp) {
            // The last operation's value is the formula's: that operation takes it.
            StepOp& last = m_program.back();
            last.take = formula.rate ? kTakeRate : kTakePlain;
            last.slot = member.slot;
            last.entry = entry;
            continue;
        }
        StepOp take;
        take.code = formula.rate ? (formula.resultIsLast ? kStepRate : kStepRateRegister)
                                 : (formula.resultIsLast ? kStepPlain : kStepPlainRegister);
        take.target = formula.result;
        take.slot = member.slot;
        take.entry = entry;
        m_program.push_back(take);
    }
    StepOp rowEnd;
    rowEnd.code = kStepRowEnd;
    m_program.push_back(rowEnd);
    for (std::size_t slot = 1; slot < m_slotObjects.size(); ++slot)
        anyMissing = anyMissing || (m_slotObjects[slot] && IsMissing(r[slot]));

    // While no slot is without value, no formula looks for one: the first value a step
    // leaves without one hands the rest of the block to the checked steps. The first item
    // of a run starts each variable as the item loop does, also there.
    int row = 0;
    if (first == 0 && !anyMissing) {
        RunChecked(first, 0, 0, 1);
        row = 1;
        for (std::size_t slot = 1; slot < m_slotObjects.size(); ++slot)
            anyMissing = anyMissing || (m_slotObjects[slot] && IsMissing(r[slot]));
    }
    std::size_t from = 0;
    // A model of the time and item channels alone has nothing to step; they stored theirs.
    if (m_loop.empty())
        row = count;
    if (!anyMissing && row < count) {
        from = RunFast(row, count);
        row = static_cast<int>(from / m_loop.size());
        from %= m_loop.size();
    }
    if (row < count)
        RunChecked(first, row, from, count);
    for (Member& member : m_members) {
        if (member.variable)
            member.variable->StoreSteppedBlock(first, end, member.out);
        if (member.formula >= 0)
            m_formulas[static_cast<std::size_t>(member.formula)].eval->m_item = end - 1;
    }
}

// Each operation goes straight on to the next one's code: a jump from every operation
// rather than one shared switch, which the processor follows far better through a step.
#define UPEX_NEXT() goto* labels[(++op)->code]

// The common operations straight, with one look at the result: an operation whose result
// lies below a quarter of the range met none of the evaluator's checks and has its value
// (a NaN or anything larger is computed again the evaluator's way).
#define UPEX_STEP_OP(NAME, KIND, EXPRESSION)                                                                 \
    NAME##0 : a = r[op->a];                                                                                  \
    b = r[op->b];                                                                                            \
    goto NAME##_done;                                                                                        \
    NAME##1 : a = v;                                                                                         \
    b = r[op->b];                                                                                            \
    goto NAME##_done;                                                                                        \
    NAME##2 : a = r[op->a];                                                                                  \
    b = v;                                                                                                   \
    goto NAME##_done;                                                                                        \
    NAME##3 : a = v;                                                                                         \
    b = v;                                                                                                   \
    NAME##_done : v = EXPRESSION;                                                                            \
    if (!(std::fabs(v) < kQuarterRange)) {                                                                   \
        bool edge = false;                                                                                   \
        v = Apply(KIND, a, b, true, edge);                                                                   \
        failed = failed || edge;                                                                             \
    }                                                                                                        \
    r[op->target] = v;                                                                                       \
    if (op->take != kTakeNone)                                                                               \
        goto fusedTake;                                                                                      \
    UPEX_NEXT();

std::size_t CjeModelSteps::RunFast(int row, int count) {
    // By code: kind * 4 + operands at hand for the common arithmetic (add, subtract,
    // multiply, divide, negate, square), then the step program's own codes.
    static void* const labels[] = {
        &&add0,      &&add1,      &&add2,      &&add3,      &&subtract0,     &&subtract1, &&subtract2,
        &&subtract3, &&multiply0, &&multiply1, &&multiply2, &&multiply3,     &&divide0,   &&divide1,
        &&divide2,   &&divide3,   &&bad,       &&bad,       &&bad,           &&bad,       &&bad,
        &&bad,       &&bad,       &&bad,       &&negate0,   &&negate1,       &&negate0,   &&negate1,
        &&square0,   &&square1,   &&square2,   &&square3,   &&bad,           &&bad,       &&bad,
        &&bad,       &&bad,       &&bad,       &&bad,       &&bad,           &&generic,   &&generic,
        &&generic,   &&generic,   &&column,    &&plain,     &&plainRegister, &&rate,      &&rateRegister,
        &&rowEnd,
    };
    static_assert(kEvalAdd == 0 && kEvalSubtract == 1 && kEvalMultiply == 2 && kEvalDivide == 3 &&
                  kEvalNegate == 6 && kEvalSquare == 7);
    static_assert(kStepGeneric == 40 && kStepRowEnd == 49);
    double* const r = m_registers.data();
    const StepOp* const begin = m_program.data();
    const double* const* const columns = m_columns.data();
    double* const* const outs = m_outs.data();
    const std::size_t entries = m_loop.size();
    if (row >= count)
        return static_cast<std::size_t>(count) * entries;
    double v = 0.0, a = 0.0, b = 0.0, value = 0.0;
    bool failed = false;
    const StepOp* op = begin;
    goto* labels[op->code];

    UPEX_STEP_OP(add, kEvalAdd, a + b)
    UPEX_STEP_OP(subtract, kEvalSubtract, a - b)
    UPEX_STEP_OP(multiply, kEvalMultiply, a * b)
    UPEX_STEP_OP(divide, kEvalDivide, a / b)
    UPEX_STEP_OP(square, kEvalSquare, a * a)
negate0:
    v = -r[op->a];
    r[op->target] = v;
    if (op->take != kTakeNone)
        goto fusedTake;
    UPEX_NEXT();
negate1:
    v = -v;
    r[op->target] = v;
    if (op->take != kTakeNone)
        goto fusedTake;
    UPEX_NEXT();
generic:
    a = op->code & 1 ? v : r[op->a];
    b = op->code & 2 ? v : r[op->b];
    {
        bool failedHere = false;
        v = Apply(op->kind, a, b, op->radians, failedHere);
        failed = failed || failedHere;
    }
    r[op->target] = v;
    if (op->take != kTakeNone)
        goto fusedTake;
    UPEX_NEXT();
column:
    r[op->a] = columns[op->b][row];
    UPEX_NEXT();
fusedTake:
    if (op->take == kTakeRate)
        goto rate;
    goto plain;
plainRegister:
    v = r[op->target];
plain:
    value = failed ? kFailedValue : v;
    goto taken;
rateRegister:
    v = r[op->target];
rate:
    value = failed ? kFailedValue : v;
    if (!IsMissing(value)) {
        const double live = r[op->slot];
        const double sum = live + value;
        value = std::fabs(sum) < kQuarterRange ? sum : RateStepAtTheEdge(live, value);
    }
taken:
    v = value;
    r[op->slot] = value;
    outs[op->entry][row] = value;
    failed = false;
    if (IsMissing(value))
        return static_cast<std::size_t>(row) * entries + static_cast<std::size_t>(op->entry) + 1;
    UPEX_NEXT();
rowEnd:
    if (++row == count)
        return static_cast<std::size_t>(count) * entries;
    v = 0.0;
    op = begin;
    goto* labels[op->code];
bad:
    // No program holds another code; were one to, the checked steps take the row again.
    return static_cast<std::size_t>(row) * entries;
}

#undef UPEX_STEP_OP
#undef UPEX_NEXT

void CjeModelSteps::RunChecked(int first, int row, std::size_t from, int count) {
    double* r = m_registers.data();
    // How many slots hold no value: while none does, no formula looks for one.
    std::vector<std::uint8_t>& missing = m_missing;
    missing.assign(m_registers.size(), 0);
    int missingSlots = 0;
    for (std::size_t slot = 1; slot < m_slotObjects.size(); ++slot)
        if (m_slotObjects[slot] && IsMissing(r[slot])) {
            missing[slot] = 1;
            ++missingSlots;
        }
    // A column with a missing value has every formula look for one for the whole block.
    for (const Member* member : m_loop)
        if (member->formula < 0)
            for (int k = 0; k < count; ++k)
                if (IsMissing(member->in[k]))
                    missingSlots += count + 1;
    const Formula* const formulas = m_formulas.data();
    for (; row < count; ++row, from = 0) {
        const int i = first + row;
        const std::size_t at = static_cast<std::size_t>(row);
        for (std::size_t m = from; m < m_loop.size(); ++m) {
            Member& member = *m_loop[m];
            const std::int32_t slot = member.slot;
            if (member.formula < 0) {
                r[slot] = member.in[at];
                continue;
            }
            const Formula& formula = formulas[member.formula];
            const bool evaluated = formula.rate ? i > 0 : i != 0 || !formula.fromInitial;
            const double value = evaluated ? Evaluate(formula, missingSlots != 0) : 0.0;
            const double stepped = VariableValue(formula.rate, formula.fromInitial, i, r[slot], value);
            const std::uint8_t isMissing = IsMissing(stepped) ? 1 : 0;
            missingSlots += isMissing - missing[static_cast<std::size_t>(slot)];
            missing[static_cast<std::size_t>(slot)] = isMissing;
            r[slot] = stepped;
            member.out[at] = stepped;
        }
    }
}
