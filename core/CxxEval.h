// The expression evaluator: turns a formula or condition into tokens and a postfix list,
// from its text or from a token list built by an editor, classifies it as a value, a
// single comparison or a joined condition, and computes it as a double. The engine's
// formula evaluator derives from it and adds reference operands through the three hooks.
// Formula channels and model steps evaluate it once per item: the postfix list is compiled
// once into a flat list of steps whose operands point straight at the tokens' values, and
// each evaluation runs those steps, allocating nothing.
#pragma once

#include "core/CxxEvalToken.h"

#include <cstdint>
#include <vector>

class CxxArchive;
class CxxDynamic;

enum EvalError : std::int32_t {
    kEvalOk = 0,
    kEvalErrorOperand = -1,   // unrecognised operand, or a hook that failed
    kEvalErrorMemory = -2,    // no memory for a token or postfix entry (or nesting too deep)
    kEvalErrorNothing = -3,   // nothing to evaluate
    kEvalErrorUnderflow = -4, // negative overflow, or a result that underflows to 0
    kEvalErrorOverflow = -5,
    kEvalErrorDomain = -6,  // division by zero, root or logarithm of a bad value, bad power...
    kEvalErrorBracket = -7, // missing closing bracket
};

// The formulas' random numbers: 0 to 32767, the same sequence on every platform. The state
// is the calling thread's: every thread starts the sequence from seed 1, and CxxSRand
// restarts the calling thread's only.
int CxxRand();
void CxxSRand(unsigned seed);

class CxxEval {
public:
    // Brackets and functions nested deeper than this are refused (with kEvalErrorMemory)
    // instead of exhausting the stack on a damaged or hostile formula text.
    static constexpr int kMaxNesting = 256;

    CxxEval() = default;
    CxxEval(const CxxEval&) = default;
    CxxEval& operator=(const CxxEval&) = default;
    virtual ~CxxEval() = default;

    virtual void Serialize(CxxArchive& ar);
    // Parses the text into tokens and postfix; an empty text succeeds without tokens.
    virtual bool ParseText();
    // Rebuilds the postfix (and the numbers' values) from the token list.
    virtual bool ParseTokens();
    // Computes the expression; false with the error set, `out` then holding what the root
    // token holds (HUGE_VAL for an empty expression).
    virtual bool Evaluate(double& out);
    // The same without the virtual call, for the callers that compute one formula per item.
    bool EvaluateNow(double& out) {
        const Outcome outcome = EvaluateInRegisters();
        out = outcome.value;
        return outcome.ok;
    }
    // The value, and whether it is one (else m_error is set and the value is the root
    // token's). Handed back in registers, so that one formula per item goes through no
    // memory for it.
    struct Outcome {
        double value;
        bool ok;
    };
    Outcome EvaluateInRegisters() {
        if (RegistersReady())
            return RunRegisters();
        return EvaluateCompiling();
    }
    // Whether the register program stands for the lists as they are now: only then may
    // RunRegisters run, which a caller that checks this once per item calls straight. One
    // flag, set when the program is compiled and cleared by every change of the lists
    // (Changed), so that the usual item tests one byte.
    bool RegistersReady() const { return m_program.registersReady; }
    // Called through the global offset table, not a stub beside the caller: one jump less
    // per item for the callers outside this library.
    [[gnu::noplt]] Outcome RunRegisters();
    // The same computation walking the postfix token by token, as Evaluate once did: the
    // measure the compiled steps are held to, value for value and error for error.
    bool EvaluateByTokens(double& out);
    // Back to empty; the angle unit stays.
    virtual void Clear();

    // Builds the symbol texts and the keyword table once per process; safe to call from
    // several threads at once (one builds, the others wait for it). After it, the table is
    // only read, and formulas may be parsed and computed on any thread.
    static bool InitKeywords();
    // Forgets them, so that the next InitKeywords reads the string table again (after a
    // language library has been loaded). Derived evaluators must add their words again.
    // Only while no formula is being parsed, as are additions to the table.
    static void ResetKeywords();
    static CxxDynamic& Creator();

    // The display form: the texts of all tokens in order.
    void JoinTokenTexts(CxxTString& out) const;
    // Appends a copy of the token (its extra cloned); false with kEvalErrorMemory.
    bool AppendToken(const CxxEvalToken& token);

    void SetText(const CxxTString& text) { m_text = text; }
    const CxxTString& GetText() const { return m_text; }
    const CxxEvalTokenV& GetTokens() const { return m_tokens; }
    // The tokens to change in place: the compiled steps are made again before the next
    // evaluation.
    CxxEvalTokenV& EditTokens() {
        Changed();
        return m_tokens;
    }
    const CxxEvalPostfixV& GetPostfix() const { return m_postfix; }
    std::int32_t GetError() const { return m_error; }
    bool IsRadians() const { return m_radians; }
    void SetRadians(bool radians) {
        // Constant parts of the compiled program were computed in the old unit.
        if (radians != m_radians)
            Changed();
        m_radians = radians;
    }
    bool IsJoinedCondition() const { return m_joinedCondition; }
    bool IsComparisonOnly() const { return m_comparisonOnly; }
    bool IsNotCondition() const { return m_notCondition; }

protected:
    // Hooks for operands the base does not know. The text hook is called at a primary that
    // is no bracket, number or function word; it consumes the operand, appends its tokens,
    // pushes the operand's root and returns true, or sets an error and returns false. The
    // token hook does the same at the token cursor. EvaluateOther computes the token of the
    // postfix entry m_evalStep and reports failure only through m_error.
    virtual bool ParseOperandText();
    virtual bool ParseOperandToken();
    virtual bool EvaluateOther();

    // A derived operand resolved once, when the steps are compiled: `read` gives its value at
    // each evaluation from `source`; false fails the evaluation with kEvalErrorOperand (the
    // value is kept as the token's, as EvaluateOther does). A token left unresolved (read and
    // slot null) is computed through EvaluateOther at every evaluation.
    // A value kept in one place (a channel's live value) is read there instead, without a
    // call: `slot` is copied to the token at each evaluation, and either value mark (missing
    // or failed) fails the evaluation with kEvalErrorOperand. The slot must outlive the steps:
    // whoever changes what an operand stands for calls Changed().
    using OperandRead = bool (*)(CxxEval& eval, const void* source, double& value);
    struct ResolvedOperand {
        OperandRead read = nullptr;
        const void* source = nullptr;
        const double* slot = nullptr;
    };
    virtual ResolvedOperand ResolveOperand(const CxxEvalToken& token);
    // The tokens, the postfix or what a derived operand stands for changed: the steps are
    // compiled again before the next evaluation.
    void Changed() {
        ++m_revision;
        m_program.registersReady = false;
    }
    // Appends a token of `kind` spanning `length` characters at the text position, moves
    // past them and the spaces after them. Its text is the kind's display text, or the
    // source characters (spaces included) for kinds without one.
    bool AddTextToken(std::int32_t kind, int length);
    void RemoveLastToken();
    CxxEvalToken& TokenAt(int index) { return m_tokens[static_cast<std::size_t>(index)]; }
    // Only U+0020 counts as a space.
    void SkipSpaces();
    // The last postfix entry, -1 when there is none.
    std::int32_t LastPostfix() const { return m_postfix.empty() ? -1 : m_postfix.back(); }
    // Links the last token (text parse) or the token before the cursor (token parse) as an
    // operand without operands.
    bool PushLeaf() { return LinkToken(-1, -1, -1); }
    // Sets the token's operands and appends its index to the postfix. A negative index
    // names the last token in the text parse and the token before the cursor in the token
    // parse.
    bool LinkToken(std::int32_t index, std::int32_t first, std::int32_t second);
    // The kind at the token cursor; kEvalNone past the end.
    std::int32_t GetCompileTokenKind() const;
    // Sets the six condition flags from the token list (and the error to 0).
    void Classify();

    bool m_radians = true;
    CxxTString m_text;
    CxxEvalTokenV m_tokens;
    CxxEvalPostfixV m_postfix;
    std::int32_t m_textPos = 0;
    std::int32_t m_tokenCursor = 0;
    std::int32_t m_evalStep = 0;
    std::int32_t m_error = 0;
    bool m_hasComparison = false;
    bool m_hasLogic = false;
    bool m_misuse = false;
    bool m_joinedCondition = true;
    bool m_comparisonOnly = false;
    bool m_notCondition = false;

private:
    char16_t CharAt(std::int32_t position) const;
    bool MatchSymbol(const CxxTString& symbol) const;
    bool Enter();
    void Leave() { --m_depth; }
    bool FinishParse();
    bool ApplySigns(std::int32_t lastMinus, int minusCount);

    bool TextExpression();
    bool TextComparison();
    bool TextSum();
    bool TextTerm();
    bool TextUnary();
    bool TextPower();
    bool TextPrimary();
    bool TextSigns(std::int32_t& lastMinus, int& minusCount);
    bool TextOperator(std::int32_t kind, int length, bool (CxxEval::*operand)());

    bool TokenExpression();
    bool TokenComparison();
    bool TokenSum();
    bool TokenTerm();
    bool TokenUnary();
    bool TokenPower();
    bool TokenPrimary();
    void TokenSigns(std::int32_t& lastMinus, int& minusCount);
    bool TokenOperator(bool (CxxEval::*operand)());

    // Every postfix entry names a token, and every operand is none or computed earlier.
    bool PostfixIsValid() const;

    bool m_tokenMode = false;
    int m_depth = 0;

    // --- the compiled steps ---
    struct Step {
        std::int32_t op = 0;
        // The postfix index (EvaluateOther) or the reader's index (a resolved operand).
        std::int32_t index = 0;
        double* target = nullptr;
        const double* a = nullptr;
        const double* b = nullptr;
    };
    // The register program: the same computation with the value in hand kept in a register
    // and the values waiting for their operation on a small stack of the running function,
    // instead of each result going to its token and being read back from there. Operations
    // take their right (or left) operand straight from a constant, a slot or that stack, and
    // constant parts are computed when compiled. Only the root's token is written, which is
    // all an evaluation's caller reads.
    struct RegisterOp {
        std::int32_t code = 0;
        // The stack place the value in hand is put down at or taken from.
        std::int32_t place = 0;
        // A slot to read (const double*) or a reader (const ResolvedOperand*).
        const void* source = nullptr;
        // The second slot of an operation over two.
        const double* other = nullptr;
        double constant = 0.0;
    };
    // Values a register program may hold waiting at once; deeper formulas keep to the steps.
    static constexpr int kRegisterStack = 32;
    // Copies compile their own: the steps point into one evaluator's tokens.
    struct Program {
        Program() = default;
        Program(const Program&) {}
        Program& operator=(const Program&) {
            valid = false;
            registersValid = false;
            registersReady = false;
            return *this;
        }
        std::vector<Step> steps;
        std::vector<ResolvedOperand> readers;
        std::vector<RegisterOp> registers;
        bool valid = false;
        // Set only together with valid.
        bool registersValid = false;
        // registersValid, until the next Changed().
        bool registersReady = false;
        std::uint32_t revision = 0;
        // The lists' bounds as compiled, compared as the vectors hold them: a count would be
        // a division at every evaluation.
        const CxxEvalToken* tokens = nullptr;
        const CxxEvalToken* tokensEnd = nullptr;
        const std::int32_t* postfix = nullptr;
        const std::int32_t* postfixEnd = nullptr;
        // The root's token, whose value the register program writes last; written through
        // the list as it stands, never through an address kept from the compiling.
        std::size_t root = 0;
    };
    bool ListsAsCompiled() const {
        const Program& p = m_program;
        return p.revision == m_revision && p.tokens == m_tokens.data() &&
               p.tokensEnd == m_tokens.data() + m_tokens.size() && p.postfix == m_postfix.data() &&
               p.postfixEnd == m_postfix.data() + m_postfix.size();
    }
    bool ProgramIsCurrent() const { return m_program.valid && ListsAsCompiled(); }
    void CompileProgram();
    // False when the postfix is no plain tree of operations over numbers, slots and readers
    // (a damaged or edited list, a hook computed at each evaluation) or nests too deep.
    bool CompileRegisters(const std::vector<const double*>& slotOf,
                          const std::vector<std::int32_t>& readerOf);
    Outcome EvaluateCompiling();
    bool RunProgram(double& out);
    bool WalkTokens(std::size_t from, std::int32_t error, double& out);

    std::uint32_t m_revision = 0;
    Program m_program;
};
