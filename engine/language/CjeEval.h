// The engine's formula evaluator: the core's expression evaluator with references to the
// document's channels and constants (area, rate, value, change since the base value and
// constant), the dependencies a formula creates, the texts made from it, and the editing
// operations the formula pages build a formula with, one button at a time.
#pragma once

#include "core/CxxEval.h"
#include "engine/language/CjeDesc.h"

#include <cstdint>
#include <vector>

class CjeChannel;
class CjeDoc;
class CxxEvalColumns;
class CjeSOB;
class CjeSOBList;
class CjeSOBNamer;

enum EvalReferenceKind : std::int32_t {
    kEvalArea = 1000,
    kEvalRate = 1001,
    kEvalChannel = 1002,
    kEvalChange = 1003,
    kEvalConstant = 1004,
};

constexpr bool EvalIsReference(std::int32_t kind) {
    return kind >= kEvalArea && kind <= kEvalConstant;
}

// The program-wide words of references and rule conditions (loaded by LoadKeywords).
struct CjeEvalWords {
    CxxTString area, rate, rateD, rateDt, hash, ifWord, make;
    // By comparison kind 17 to 22, then "AND" and "OR"; with a space on either side.
    CxxTString isWords[8], becomesWords[8];
    CxxTString becomesTrue, itBecomesTrue;
};
const CjeEvalWords& CjeEvalWordTexts();

// The objects a reference token stands for; none is owned.
class CjeEvalTokenExtra : public CxxEvalTokenExtra {
public:
    void Serialize(CxxArchive& ar) override;
    CxxEvalTokenExtra* Clone() const override;
    static CxxDynamic& Creator();

    CjeChannel* first = nullptr;
    CjeChannel* second = nullptr;
    CjeSOB* constant = nullptr;
    // Set on a reference that closes a dependency cycle through the formula's owner.
    bool firstCycle = false;
    bool secondCycle = false;
};

class CjeEval : public CxxEval {
public:
    CjeEval() = default;
    CjeEval(const CjeEval&) = default;
    CjeEval& operator=(const CjeEval&) = default;
    ~CjeEval() override = default;

    void Serialize(CxxArchive& ar) override;
    bool ParseText() override;
    void Clear() override;
    static CxxDynamic& Creator();

    // Loads the reference and condition words and adds "area" and "d/dt" to the core's
    // keyword table; once, and again after the core's table was reset.
    static bool LoadKeywords();

    virtual void SetDoc(CjeDoc* doc) { m_doc = doc; }
    CjeDoc* GetDoc() const { return m_doc; }
    // The formula's value, -999999 when there is none or -999999.9 when it fails.
    virtual double GetValue();
    // The formula's value at each item from first up to end into out; false when any of
    // them is a sentinel. Columns are recalculated through here. A range of more than one
    // item reads each channel's stored value at the item and, where CanRunAsColumns, is
    // computed a block of items per operation with the same results.
    bool EvaluateItems(int first, int end, double* out);
    // One item's value, as EvaluateItems gives it for a range of one item; without a call
    // between the formula channel and the compiled program, which runs once per item.
    double ValueAtItem(int item) {
        m_item = item;
        const Outcome outcome = EvaluateInRegisters();
        return outcome.ok ? outcome.value : FailureValue();
    }
    // The same once RegistersReady() was found true.
    double ValueAtItemReady(int item) {
        m_item = item;
        const Outcome outcome = RunRegisters();
        return outcome.ok ? outcome.value : FailureValue();
    }
    // Whether a range can be computed as columns: only plain channel and constant
    // references, no change mode and no "#"; the rest stays item by item.
    bool CanRunAsColumns() const;
    // Compiles the formula for a column pass: columnOfToken gives each token's operand
    // column (-1 for none) and sources the channel or constant each column reads. A missing
    // value fails its row as a missing reference does; failed rows hold the sentinels.
    bool CompileColumns(CxxEvalColumns& program, std::vector<int>& columnOfToken,
                        std::vector<CjeSOB*>& sources) const;

    void SetMode(bool namesMode, CjeSOBNamer* namer);
    void RenderTokenText(CxxEvalToken& token, CjeSOBNamer* namer);
    CxxTString GetObjectText(CjeSOB* object, CjeSOBNamer* namer) const;
    CxxTString GetReferenceText(const CxxEvalToken& token, CjeSOBNamer* namer) const;
    void GetFlags(bool& compound, bool& simple, bool& notCondition) const;
    bool ScanHashTokens();
    static bool HasRateReference(const CxxEvalTokenV& tokens);
    static CjeEvalTokenExtra* ExtraOf(const CxxEvalToken& token);

    // --- dependencies and texts ---
    int DependsOn(CjeSOB* target, int flags, int& bits);
    bool Uses(CjeSOB* object);
    // The formula reads its owner's own value, directly or round a cycle: each item then
    // follows from the one before, and the first has nothing before it but the start value.
    bool ReadsOwnValue() const;
    void MarkCycles(CjeSOB* owner);
    void UnmarkCycles(CjeSOB* owner);
    bool AllReferencesValid() const;
    void DropObject(CjeSOB* object);
    void ReplaceObject(CjeSOB* oldObject, CjeSOB* newObject);
    void CollectObjects(CjeSOBList& list, int flags, bool all);
    void CollectReferenced(CjeSOBList& list, int flags, bool all);
    void RebuildSentence();
    CxxTString& GetDependsUponText(CxxTString& out, CjeSOB* owner, CjeSOBNamer* namer, bool all,
                                   bool useSentence);
    CxxTString& GetConditionText(CxxTString& out, bool becomes) const;
    bool ParseSentence(bool mode, CjeSOBNamer* namer);
    void CountMissing();

    // --- editing at the end of the formula ---
    bool CanInsertOperand() const;
    bool CanInsertSign() const;
    bool CanInsertBinary() const;
    bool CanInsertEquals() const;
    bool CanInsertDigits() const;
    bool CanInsertDecimalPoint() const;
    bool CanInsertOpenBracket() const;
    bool CanInsertCloseBracket() const;
    bool CanInsertChannelRef() const;
    bool CanInsertChannel() const;
    bool CanInsertConstant() const;
    bool HasTokens() const { return LastKind() != kEvalNone; }

    bool InsertDigits(const CxxTString& text);
    bool InsertDecimalPoint();
    bool InsertPlus();
    bool InsertMinus();
    bool InsertOperator(std::int32_t kind, const CxxTString& text);
    bool InsertComparison(std::int32_t kind, const CxxTString& text);
    bool InsertEquals();
    bool InsertSquared();
    bool InsertOpenBracket();
    bool InsertCloseBracket();
    bool InsertFunction(std::int32_t kind, const CxxTString& name);
    bool InsertArea();
    bool InsertRate();
    bool InsertHash();
    bool InsertChannel(CjeChannel* channel, CjeSOBNamer* namer);
    bool AddChannel(CjeChannel* channel, CjeSOBNamer* namer);
    bool InsertConstant(CjeSOB* constant, const CxxTString& text);
    bool BindPendingReference(CjeSOB* object, CjeSOBNamer* namer);
    bool DeleteLastToken();
    // Unlike the core's, this one recompiles and recounts what is missing.
    bool RemoveLastToken();
    void ResetEditState();
    bool ClearTokens();
    bool Recompile();

    // The kind of the last token, kEvalNone without tokens.
    std::int32_t LastKind() const { return m_tokens.empty() ? kEvalNone : m_tokens.back().kind; }
    bool IsPending() const;

    CjeDesc& GetSentence() { return m_sentence; }
    const CjeDesc& GetSentence() const { return m_sentence; }

    bool m_namesMode = false;
    bool m_changeMode = false;
    bool m_usesHash = false;
    bool m_needsStart = false;
    bool m_busy = false;
    CjeSOB* m_owner = nullptr;
    // The item at which area and rate references are evaluated.
    std::int32_t m_item = -1;
    std::int32_t m_bracketDepth = 0;
    std::int32_t m_awaiting = 0;
    bool m_changed = false;
    std::int32_t m_missingChannels = 0;
    std::int32_t m_missingIndependent = 0;
    std::int32_t m_missingConstants = 0;
    CjeSOBNamer* m_namer = nullptr;

protected:
    bool ParseOperandText() override;
    bool ParseOperandToken() override;
    bool EvaluateOther() override;
    // A reference reads its objects through its own extra at each evaluation, and a channel
    // reference the channel's live value in place: whatever changes the object a token names
    // compiles again (Changed).
    ResolvedOperand ResolveOperand(const CxxEvalToken& token) override;

private:
    // The value mark of the last evaluation's error.
    double FailureValue() const;
    CjeChannel* FindChannel(const CxxTString& name) const;
    CjeSOB* FindConstant(const CxxTString& name) const;
    // A channel name at the text position: its end, or false.
    bool ChannelNameAt(int position, int& end, CjeChannel*& channel) const;
    bool AppendReference(std::int32_t kind, int start, CjeChannel* first, CjeChannel* second,
                         CjeSOB* constant);
    double ReferenceValue(const CxxEvalToken& token);
    // The column of each reference token (-1 for none) and the objects the columns hold;
    // false when a reference cannot be read as a column.
    bool ColumnSources(std::vector<int>& columnOfToken, std::vector<CjeSOB*>& sources) const;
    bool EvaluateColumns(int first, int end, double* out, bool& all);
    int DependsStep(CjeSOB* object, bool cycle, int kindBit, CjeSOB* target, int flags, int& bits);
    void RenderAll(CjeSOBNamer* namer);

    bool InsertToken(std::int32_t kind, const CxxTString& text, bool withExtra);
    void AfterEdit(bool changed);

    CjeDoc* m_doc = nullptr;
    CjeDesc m_sentence;
};
