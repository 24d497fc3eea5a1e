/*
 * Computes formula variables a block of items at a time while a document recalculates. BeginPass
 * pushes a pass, whose constructor plans which formulas can join, and EndPass pops it; the lookups
 * in between address the innermost pass only. A request outside the current block makes
 * ComputeBlock recompute every active entry over the new range. Entries stand in evaluation order,
 * so a formula's inputs from other formulas are ready before it runs. An entry that no longer fits
 * is marked inactive and not erased, which keeps the indices between entries valid.
 */
#include "engine/language/CjeRecalcColumns.h"

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/channels/CjeChannelVariable.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/objects/CjeSOBList.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/language/CjeEval.h"
#include "engine/language/CjeFormula.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

namespace {

constexpr int kBlock = static_cast<int>(CxxEvalColumns::kBlockRows);

// Innermost last: a recalculation started from inside another one (through the tick) has
// a pass of its own.
std::vector<std::unique_ptr<CjeRecalcColumns>>& Passes() {
    // Held through unique_ptr so that a nested pass growing the vector does not move the outer
    // pass, to which a caller further up the stack may still hold a reference.
    static std::vector<std::unique_ptr<CjeRecalcColumns>> passes;
    return passes;
}

// Compares representations, not numbers: 0.0 and -0.0 differ here though == calls them equal, and
// a NaN matches itself when its bits are the same.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Channels whose values the recalculation itself computes: their stored values are not yet
// the ones the item loop will give them.
bool ComputedByRecalculation(CjeSOB* channel) {
    return channel->IsVariable() || IsRangeKind(channel->GetKind());
}

} // namespace

void CjeRecalcColumns::BeginPass(CjeDoc& doc, int count) {
    Passes().push_back(std::make_unique<CjeRecalcColumns>(doc, count));
    // Mirrors the size of the list for the inline tests in the header. It is set after the push,
    // so the new pass is already planned when it starts to count.
    s_openPasses = static_cast<int>(Passes().size());
}

void CjeRecalcColumns::EndPass(CjeDoc&) {
    if (!Passes().empty())
        Passes().pop_back();
    // Taken from the list again instead of being decremented, so an EndPass with nothing open
    // leaves the count at 0.
    s_openPasses = static_cast<int>(Passes().size());
}

// A false result means that the caller has to evaluate the item itself; value is then left
// untouched.
bool CjeRecalcColumns::TakeValueInPass(CjeSOB* formula, int item, double& value) {
    if (Passes().empty())
        return false;
    CjeRecalcColumns& pass = *Passes().back();
    Entry* entry = pass.Find(formula);
    if (!entry || !entry->active || item < 0 || item >= pass.m_count)
        return false;
    // A block left by TakeBlock is recomputed even when it covers the item, because its inputs may
    // point into live channel storage and Verify needs a copy. The new block starts at the item
    // asked for and is cut at the end: with 10 items and item 8 it holds items 8 and 9, given a
    // block size of at least 2.
    if (item < pass.m_first || item >= pass.m_end || pass.m_inPlace)
        pass.ComputeBlock(item, std::min(pass.m_count, item + kBlock), false);
    // ComputeBlock may itself have dropped the entry, in which case its output was not computed
    // for this block.
    if (!entry->active)
        return false;
    const int row = item - pass.m_first;
    if (!pass.Verify(*entry, row)) {
        // Dropped for the rest of the pass. Formulas reading its block follow at the next
        // ComputeBlock; until then their own Verify compares with the live values.
        entry->active = false;
        return false;
    }
    // The tokens were not walked, so the evaluator's current item is moved on by hand.
    entry->eval->m_item = item;
    value = entry->out[static_cast<std::size_t>(row)];
    return true;
}

bool CjeRecalcColumns::ComputesColumn(CjeSOB* formula) {
    if (Passes().empty())
        return false;
    const Entry* entry = Passes().back()->Find(formula);
    return entry && entry->active;
}

const double* CjeRecalcColumns::TakeBlock(CjeSOB* formula, int first, int end) {
    if (Passes().empty())
        return nullptr;
    CjeRecalcColumns& pass = *Passes().back();
    Entry* entry = pass.Find(formula);
    if (!entry || !entry->active || first < 0 || first >= end || end > pass.m_count)
        return nullptr;
    // A range inside the present block is served without computing: if items 0 to 99 are held, a
    // request for 20 to 50 returns the address of row 20. The range is not limited to kBlock, and
    // the values are not passed through Verify.
    if (first < pass.m_first || end > pass.m_end)
        pass.ComputeBlock(first, end, true);
    if (!entry->active)
        return nullptr;
    entry->eval->m_item = end - 1;
    return entry->out.data() + (first - pass.m_first);
}

int CjeRecalcColumns::CountActive() {
    if (Passes().empty())
        return 0;
    const auto& entries = Passes().back()->m_entries;
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return e->active; }));
}

CjeRecalcColumns::CjeRecalcColumns(CjeDoc& doc, int count) : m_doc(doc), m_count(count) {
    Plan();
}

CjeRecalcColumns::~CjeRecalcColumns() = default;

// Also finds entries that have left the pass, so callers test active themselves.
CjeRecalcColumns::Entry* CjeRecalcColumns::Find(CjeSOB* formula) {
    for (auto& entry : m_entries)
        if (entry->formula == formula)
            return entry.get();
    return nullptr;
}

void CjeRecalcColumns::Plan() {
    CjeSys* sys = m_doc.GetSys();
    // With one item or none the pass stays empty, and every formula is refused.
    if (!sys || m_count <= 1)
        return;
    CjeSOBList& evaluation = sys->GetEvaluation();
    std::unordered_map<CjeSOB*, int> position;
    // emplace keeps the first position if an object is listed twice.
    for (int i = 0; i < evaluation.Count(); ++i)
        position.emplace(evaluation.GetAt(i), i);
    std::set<CjeSOB*> ruleTargets;
    for (CjeSOB* rule : sys->GetRules())
        if (CjeSOB* target = rule->GetRuleTarget())
            ruleTargets.insert(target);

    for (int i = 0; i < evaluation.Count(); ++i) {
        auto* variable = dynamic_cast<CjeChannelVariable*>(evaluation.GetAt(i));
        if (!variable || !variable->HasEvalTokens())
            continue;
        auto* formula = dynamic_cast<CjeFormula*>(variable->GetDefinition());
        CjeEval* eval = formula ? formula->GetEvaluator() : nullptr;
        // A rate-form formula adds to the value before, and one that starts from the
        // current value takes no formula value at item 0: both stay item by item.
        if (!eval || eval->m_changeMode || eval->m_needsStart)
            continue;
        auto entry = std::make_unique<Entry>();
        std::vector<int> columnOfToken;
        std::vector<CjeSOB*> sources;
        if (!eval->CompileColumns(entry->program, columnOfToken, sources))
            continue;
        const CxxEvalTokenV& tokens = eval->GetTokens();
        entry->tokenCount = tokens.size();
        for (std::size_t t = 0; t < tokens.size(); ++t) {
            // A negative column marks a token without an input column, so StillReads has nothing
            // to compare for it.
            if (columnOfToken[t] < 0)
                continue;
            Reference reference;
            reference.token = t;
            reference.kind = tokens[t].kind;
            reference.extra = tokens[t].extra.get();
            reference.objects = CjeEval::ExtraOf(tokens[t]);
            reference.column = columnOfToken[t];
            entry->references.push_back(reference);
        }
        bool ready = true;
        for (CjeSOB* object : sources) {
            Source source;
            source.object = object;
            source.channel = dynamic_cast<CjeChannel*>(object);
            if (source.channel) {
                // The channel must have its value for the item before the variable is
                // computed there.
                const auto at = position.find(object);
                // The test is strict. A variable at position 4 may read a channel at position 3,
                // but not itself or one at position 5. A channel missing from the evaluation list
                // is refused as well, and so is one that a rule may overwrite after its formula
                // has run.
                if (at == position.end() || at->second >= i || ruleTargets.count(object)) {
                    ready = false;
                    break;
                }
                if (ComputedByRecalculation(object)) {
                    // Only formulas accepted so far are in the list, so refusing one formula also
                    // refuses the later ones that read it.
                    const auto earlier = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) {
                        return e->output == object && e->final;
                    });
                    if (earlier == m_entries.end()) {
                        ready = false;
                        break;
                    }
                    // An index into m_entries, which only grows while planning and is not
                    // reordered afterwards.
                    source.entry = static_cast<int>(earlier - m_entries.begin());
                }
            }
            entry->sources.push_back(source);
        }
        if (!ready)
            continue;
        entry->formula = formula;
        entry->eval = eval;
        entry->output = variable;
        entry->radians = eval->IsRadians();
        // A variable set by a rule may still have its formula computed as a column, but no other
        // entry may read that block.
        entry->final = ruleTargets.count(variable) == 0;
        entry->pointers.assign(entry->sources.size(), nullptr);
        m_entries.push_back(std::move(entry));
    }
}

// All active entries are computed over the same range, since one entry's output serves as
// another's input row for row.
void CjeRecalcColumns::ComputeBlock(int first, int end, bool inPlace) {
    m_first = first;
    m_end = end;
    m_inPlace = inPlace;
    const int rows = m_end - m_first;
    const std::size_t size = static_cast<std::size_t>(rows);
    CjeSys* sys = m_doc.GetSys();
    for (auto& entry : m_entries) {
        if (!entry->active)
            continue;
        // Between blocks the interface link is polled: an object may have gone meanwhile.
        // The output is looked up before anything is read through the entry's pointers.
        if (!sys || !sys->GetAll().Contains(entry->output) ||
            static_cast<CjeChannelVariable*>(entry->output)->GetDefinition() != entry->formula ||
            !StillReads(*entry)) {
            entry->active = false;
            continue;
        }
        // Sized before any pointer into it is taken.
        if (entry->inputs.size() < entry->sources.size() * size)
            entry->inputs.resize(entry->sources.size() * size);
        // The buffers only grow. After a shorter block, old values remain past its rows, and the
        // bounds m_first and m_end keep lookups away from them.
        if (entry->out.size() < size)
            entry->out.resize(size);
        for (std::size_t k = 0; k < entry->sources.size(); ++k) {
            const Source& source = entry->sources[k];
            if (source.entry >= 0) {
                // The index is always smaller than that of the current entry, so the block it
                // names was filled earlier in this same loop.
                Entry& from = *m_entries[static_cast<std::size_t>(source.entry)];
                // A formula that left the pass has no block: its readers follow it.
                if (!from.active) {
                    entry->active = false;
                    break;
                }
                entry->pointers[k] = from.out.data();
                continue;
            }
            if (inPlace && source.channel) {
                // A channel may offer no column for the range; its values are then copied below,
                // as in the mode that is not in place.
                if (const double* column = source.channel->GetValueColumn(first, end)) {
                    entry->pointers[k] = column;
                    continue;
                }
            }
            // The inputs lie one column after another: with 3 rows, source 2 starts at index 6.
            double* column = entry->inputs.data() + k * size;
            if (source.channel) {
                for (int r = 0; r < rows; ++r)
                    column[r] = source.channel->GetValue(first + r);
            } else {
                // A constant is spread over all rows, so that the program reads every source the
                // same way.
                std::fill(column, column + rows, source.object->GetConstantValue());
            }
            entry->pointers[k] = column;
        }
        // Skipped after the break above, as the remaining pointers would not belong to this block.
        if (entry->active)
            entry->program.Run(entry->pointers.data(), static_cast<std::size_t>(rows), entry->out.data());
    }
}

bool CjeRecalcColumns::StillReads(const Entry& entry) {
    // The formula as it stands now must still be the one compiled, reading the same objects.
    if (entry.formula->GetEvaluator() != entry.eval || entry.eval->IsRadians() != entry.radians ||
        entry.eval->m_changeMode || entry.eval->m_needsStart)
        return false;
    const CxxEvalTokenV& tokens = entry.eval->GetTokens();
    // The equal count also keeps every token index stored in the references within range.
    if (tokens.size() != entry.tokenCount)
        return false;
    for (const Reference& reference : entry.references) {
        const CxxEvalToken& token = tokens[reference.token];
        // The extra is read only while the token still holds the one compiled.
        if (token.kind != reference.kind || token.extra.get() != reference.extra || !reference.objects)
            return false;
        const CjeSOB* object = entry.sources[static_cast<std::size_t>(reference.column)].object;
        // A channel token names its object in first; the other compiled references name theirs in
        // constant.
        const CjeSOB* now =
            reference.kind == kEvalChannel ? reference.objects->first : reference.objects->constant;
        if (now != object)
            return false;
    }
    return true;
}

bool CjeRecalcColumns::Verify(const Entry& entry, int row) {
    if (!StillReads(entry))
        return false;
    for (std::size_t k = 0; k < entry.sources.size(); ++k) {
        const Source& source = entry.sources[k];
        // The live value is what stands in the channel now, whereas the block was filled from
        // values by item number. A change made in between, for example while the interface ran,
        // shows up here.
        const double current =
            source.channel ? source.channel->GetLiveValue() : source.object->GetConstantValue();
        if (!SameBits(current, entry.pointers[k][row]))
            return false;
    }
    return true;
}
