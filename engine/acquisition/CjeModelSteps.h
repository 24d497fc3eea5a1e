// A model run's due steps taken at once. The item loop asks every object of the evaluation
// list five times a step (sample, step, sample end, store, monitor) and each formula
// variable's formula goes back through its evaluator for every item. For a model whose
// objects are all known here (the time and item channels, stepped variables and variables
// given by formulas of arithmetic over the model's own channels and constants), the order,
// the formulas and the start values are read once; the steps then run in a tight loop over
// a small array of the current values, and each channel stores its block of values at the
// end, left as the item loop would leave it. Anything else (a free variable, a rule, a
// sensor or calculated channel, random numbers, areas, rates, changes, a reference to a
// channel outside the model) is refused, and the run steps item by item as before.
#pragma once

#include <cstdint>
#include <vector>

class CjeChannel;
class CjeChannelVariable;
class CjeDoc;
class CjeEval;
class CjeSOB;

class CjeModelSteps {
public:
    // Reads the document's evaluation list for the items first to end - 1 and compiles it:
    // false when some object cannot be stepped here exactly as the item loop steps it.
    bool Prepare(CjeDoc& doc, int first, int end);
    // Steps the items Prepare was asked for and stores them in every object's channel:
    // the values, the live and monitor values and the changes are those the item loop
    // leaves. The document's room for the items must already be made.
    void Run(int first, int end);

private:
    struct Op {
        std::int32_t kind = 0;
        std::int32_t target = 0;
        std::int32_t a = 0;
        std::int32_t b = 0;
        // Bit 0 and 1: operand a or b is the operation just before's result.
        std::int32_t fromLast = 0;
        // The common arithmetic by kind and operands at hand (kind * 4 + fromLast); -1 for
        // the rest.
        std::int32_t code = -1;
    };
    struct Formula {
        // The operations with the references read in place, for steps whose references all
        // hold values; and the walk with every reference loaded in the formula's order,
        // which tells a missing value from a failed operation as the evaluator does.
        std::int32_t firstOp = 0, endOp = 0;
        std::int32_t firstWalk = 0, endWalk = 0;
        std::int32_t firstCheck = 0, endCheck = 0;
        std::int32_t result = 0, walkResult = 0;
        // The last operation computes the root: its value is the formula's.
        bool resultIsLast = false;
        bool radians = true;
        bool rate = false;
        bool fromInitial = false;
        CjeEval* eval = nullptr;
    };
    enum class MemberKind { Time, Item, Stepped, Formula };
    struct Member {
        MemberKind kind = MemberKind::Formula;
        CjeChannel* channel = nullptr;
        CjeChannelVariable* variable = nullptr;
        std::int32_t slot = 0;
        std::int32_t formula = -1;
        // The block's column a formula reads (a member that depends on nothing but the item)
        // and the one a variable's steps write: the channel's store where it can take them
        // in place, else `values`.
        const double* in = nullptr;
        double* out = nullptr;
        std::vector<double> values;
    };

    bool CompileFormula(CjeEval& eval, Formula& formula);
    std::int32_t SlotOf(const CjeSOB* object) const;
    // The formula's value from the current slots; `check` looks for a missing reference.
    double Evaluate(const Formula& formula, bool check);
    double Walk(const Formula& formula);
    // Steps member `from` on of the row and then every row after it up to `count`, each
    // formula looking for references without value.
    void RunChecked(int first, int row, std::size_t from, int count);
    // Steps rows `row` to count - 1 while every slot holds a value: the row times the loop's
    // entries plus the entry where the checked steps go on (all of them when none must).
    // Its handlers jump to one another at every step of a run: started on a cache line, their
    // placement, and with it the run's speed, no longer shifts with whatever code is linked
    // before it (16 bytes cost a tenth of a model run).
    [[gnu::aligned(64)]] std::size_t RunFast(int row, int count);

    std::vector<Member> m_members;
    std::vector<Formula> m_formulas;
    std::vector<Op> m_ops;
    std::vector<std::int32_t> m_checks;
    // The constants the formulas read, by their slot after the members'.
    std::vector<CjeSOB*> m_constants;
    std::vector<const CjeSOB*> m_slotObjects;
    // Register 0 is what a missing operand reads; then one slot for each member and each
    // constant, holding its current value; then one register for each formula token.
    std::vector<double> m_registers;
    // By register: a formula reads the slot; the slot holds no value (while a block runs).
    std::vector<std::uint8_t> m_read;
    std::vector<std::uint8_t> m_missing;
    // The members a step goes through: the formula variables, and the others a formula reads.
    std::vector<Member*> m_loop;
    // The steps as one program, in the list's order: the operations of each formula and
    // its variable taking the value, or a member's value from its column; by loop entry,
    // the column a member reads and the values it leaves.
    struct StepOp {
        std::int32_t code = 0;
        std::int32_t kind = 0;
        std::int32_t a = 0;
        std::int32_t b = 0;
        std::int32_t target = 0;
        bool radians = true;
        // The formula's last operation hands its value to the variable there and then
        // (kTakePlain, kTakeRate), rather than through a step of its own.
        std::int32_t take = 0;
        // The variable's slot and loop entry, for the operation that takes the value and
        // for a step that takes it.
        std::int32_t slot = 0;
        std::int32_t entry = 0;
    };
    std::vector<StepOp> m_program;
    std::vector<const double*> m_columns;
    std::vector<double*> m_outs;
};
