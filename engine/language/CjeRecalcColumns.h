// Formula columns of a recalculation. The document recalculates item by item, and each
// formula variable would walk its formula's postfix list once per item; a formula over plain
// channels and constants is instead compiled once and computed a block of items at a time,
// ahead of the item loop, and each variable takes its value from the block.
//
// A formula joins only when every channel it reads already holds its final values for the
// block: a channel the recalculation does not compute, or the output of a formula that joined
// earlier in the evaluation order and that no rule overrides. Everything else (change mode,
// "#", area, rate, rules) stays item by item. As a guard, each value taken from a block is
// checked against the current values the item-by-item evaluation would read; on any
// difference the formula leaves the pass and goes on item by item, so the stored values are
// always the item-by-item ones, bit for bit.
#pragma once

#include "core/CxxEvalColumns.h"

#include <cstdint>
#include <memory>
#include <vector>

class CjeChannel;
class CjeDoc;
class CjeEval;
class CjeEvalTokenExtra;
class CjeFormula;
class CjeSOB;

class CjeRecalcColumns {
public:
    // Open and close the innermost pass of a document's recalculation over `count` items: the
    // document's services call them around its item loop.
    static void BeginPass(CjeDoc& doc, int count);
    static void EndPass(CjeDoc& doc);

    // Whether any recalculation is running now.
    static bool PassesOpen() { return s_openPasses != 0; }
    // While a recalculation runs: the formula's value at the item from its block, true when
    // the formula takes part and its inputs at the item are those the block was computed from.
    // Outside a recalculation (every item of a recording or a model run) it answers without
    // a call.
    static bool TakeValue(CjeSOB* formula, int item, double& value) {
        return s_openPasses != 0 && TakeValueInPass(formula, item, value);
    }

    // While a recalculation runs: whether the formula takes part in the innermost pass.
    static bool ComputesColumn(CjeSOB* formula);
    // The formula's values for items first to end - 1, computed with every other formula of
    // the pass over the same items, or null when it does not take part. The values stay
    // valid until the pass computes other items; the inputs are read in place, so they are
    // for a document that stores the block straight away.
    static const double* TakeBlock(CjeSOB* formula, int first, int end);

    // The formulas of the innermost running pass that still compute as columns (for tests).
    static int CountActive();

    CjeRecalcColumns(CjeDoc& doc, int count);
    CjeRecalcColumns(const CjeRecalcColumns&) = delete;
    CjeRecalcColumns& operator=(const CjeRecalcColumns&) = delete;
    ~CjeRecalcColumns();

private:
    static bool TakeValueInPass(CjeSOB* formula, int item, double& value);
    // The passes open now (nested recalculations each have one).
    static inline int s_openPasses = 0;

    struct Source {
        CjeSOB* object = nullptr;
        // Set for a channel; a constant has none.
        CjeChannel* channel = nullptr;
        // The formula whose block this column reads, or -1.
        int entry = -1;
    };
    // A reference token as compiled: its extra is compared by address, so checking that
    // the formula still reads the same objects casts nothing.
    struct Reference {
        std::size_t token = 0;
        std::int32_t kind = 0;
        const void* extra = nullptr;
        const CjeEvalTokenExtra* objects = nullptr;
        int column = 0;
    };
    struct Entry {
        CjeFormula* formula = nullptr;
        CjeEval* eval = nullptr;
        CjeSOB* output = nullptr;
        bool radians = true;
        // Other formulas may read this block (no rule sets the output).
        bool final = true;
        bool active = true;
        CxxEvalColumns program;
        std::size_t tokenCount = 0;
        std::vector<Reference> references;
        std::vector<Source> sources;
        // The block's input columns (those not read from another formula's block).
        std::vector<double> inputs;
        std::vector<const double*> pointers;
        std::vector<double> out;
    };

    void Plan();
    // Copies the inputs unless `inPlace`: the item loop keeps its block while it stores items
    // and lets the interface run, and then checks each value against the copy.
    void ComputeBlock(int first, int end, bool inPlace);
    static bool StillReads(const Entry& entry);
    // The values the item-by-item evaluation would read now are the block's inputs at the row.
    static bool Verify(const Entry& entry, int row);
    Entry* Find(CjeSOB* formula);

    CjeDoc& m_doc;
    int m_count = 0;
    int m_first = 0;
    int m_end = 0;
    bool m_inPlace = false;
    std::vector<std::unique_ptr<Entry>> m_entries;
};
