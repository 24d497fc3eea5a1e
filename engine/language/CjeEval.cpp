/*
 * Extends the general formula evaluator with operands that refer to channels and constants.
 * Parsing looks each name up and stores the object found in the token's CjeEvalTokenExtra; from
 * then on the object counts, and the token's text is only rendered from it again. Values are
 * computed either item by item, with m_item naming the current one, or for a whole range at once
 * through columns. The keywords are shared by all formulas and must be loaded before a text is
 * parsed. A reference without its object yields the missing value and is shown as "?".
 */
#include "engine/language/CjeEval.h"

#include "core/CxxArchive.h"
#include "core/CxxDynamic.h"
#include "core/CxxEvalColumns.h"
#include "core/CxxGlobal.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRoot.h"
#include "engine/document/objects/CjeSOB.h"
#include "engine/document/objects/CjeSOBList.h"
#include "core/CxxSentinel.h"
#include "engine/document/objects/CjeSys.h"
#include "engine/document/objects/CjeSysNamer.h"
#include "resources/resource.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

CjeEvalWords g_words;
// Tells whether g_words is filled. ParseText clears it to force another load.
bool g_wordsLoaded = false;

// A string that cannot be loaded becomes an empty text. ParseOperandText tests its short forms for
// that before it tries to match them.
CxxTString Load(UINT id) {
    CxxTString text;
    if (!CxxMessages().LoadText(id, text))
        text.clear();
    return text;
}

} // namespace

// The words are empty until LoadKeywords has succeeded once.
const CjeEvalWords& CjeEvalWordTexts() {
    return g_words;
}

// --- CjeEvalTokenExtra ----------------------------------------------------------------------

CxxDynamic& CjeEvalTokenExtra::Creator() {
    return CxxDynamicCreator<CjeEvalTokenExtra>::Instance("CjeEvalTokenExtra");
}

void CjeEvalTokenExtra::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    CxxEvalTokenExtra::Serialize(ar);
    if (ar.IsStoring()) {
        // A reference is never the only holder of what it names: the objects are written
        // by the system part, and a pointer that cannot be written damages the file.
        ArchiveWriteObjectPtr(ar, first);
        ArchiveWriteObjectPtr(ar, second);
        ArchiveWriteObjectPtr(ar, constant);
        ar.WriteBool(firstCycle);
        ar.WriteBool(secondCycle);
        return;
    }
    ArchiveReadReference(ar, first);
    ArchiveReadReference(ar, second);
    ArchiveReadReference(ar, constant);
    firstCycle = ar.ReadBool();
    secondCycle = ar.ReadBool();
}

// The copy refers to the same objects; no channel or constant is duplicated.
CxxEvalTokenExtra* CjeEvalTokenExtra::Clone() const {
    return new CjeEvalTokenExtra(*this);
}

// --- keywords -------------------------------------------------------------------------------

CxxDynamic& CjeEval::Creator() {
    return CxxDynamicCreator<CjeEval>::Instance("CjeEval");
}

// Does nothing once the words are loaded. To load them again, g_wordsLoaded has to be cleared
// first.
bool CjeEval::LoadKeywords() {
    if (g_wordsLoaded)
        return true;
    try {
        // The base fills the keyword table first; the two opcodes below are added behind its
        // entries.
        if (!CxxEval::InitKeywords())
            return false;
        // The words are collected in a local and moved to g_words at the end, so running out of
        // memory on the way leaves the earlier words in use.
        CjeEvalWords w;
        w.area = Load(IDS_FORMULA_AREA);
        w.rate = Load(IDS_FORMULA_RATE);
        w.rateD = Load(IDS_FORMULA_RATE_D);
        w.rateDt = Load(IDS_FORMULA_RATE_DT);
        w.hash = Load(IDS_FORMULA_HASH);
        w.ifWord = Load(IDS_FORMULA_IF) + u" ";
        w.make = Load(IDS_FORMULA_MAKE) + u" ";
        const UINT isIds[8] = {IDS_DESC_GREATER,    IDS_DESC_LESS,   IDS_DESC_GREATER_EQUAL,
                               IDS_DESC_LESS_EQUAL, IDS_DESC_EQUAL,  IDS_DESC_NOT_EQUAL,
                               IDS_DESC_JOIN_AND,   IDS_DESC_JOIN_OR};
        const UINT becomesIds[8] = {IDS_FORMULA_BECOMES_GREATER,
                                    IDS_FORMULA_BECOMES_LESS,
                                    IDS_FORMULA_BECOMES_GREATER_EQUAL,
                                    IDS_FORMULA_BECOMES_LESS_EQUAL,
                                    IDS_FORMULA_BECOMES_EQUAL,
                                    IDS_FORMULA_BECOMES_NOT_EQUAL,
                                    IDS_DESC_JOIN_AND,
                                    IDS_DESC_JOIN_OR};
        // The two lists run in parallel: the same index gives the same comparison in its "is" and
        // its "becomes" form. The last two entries, the joining words, are the same in both. The
        // spaces around each word let it stand directly between two operands.
        for (int i = 0; i < 8; ++i) {
            w.isWords[i] = u" " + Load(isIds[i]) + u" ";
            w.becomesWords[i] = u" " + Load(becomesIds[i]) + u" ";
        }
        w.becomesTrue = u" " + Load(IDS_FORMULA_BECOMES_TRUE);
        w.itBecomesTrue = Load(IDS_FORMULA_IT_BECOMES_TRUE) + u" ";
        CxxEvalKeywordV& table = CxxEvalKeywords();
        table.Add(kEvalArea, Load(IDS_FORMULA_AREA_OPCODE));
        // The rate has to be added last: ParseText takes a table whose last code is kEvalRate as
        // one that already has these keywords.
        table.Add(kEvalRate, Load(IDS_FORMULA_RATE_OPCODE));
        g_words = std::move(w);
        g_wordsLoaded = true;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// --- text parse --------------------------------------------------------------

bool CjeEval::ParseText() {
    // The core's table is rebuilt after a language library was loaded; our words must
    // follow it, or "area" would no longer be a keyword.
    if (!g_wordsLoaded || CxxEvalKeywords().empty() || CxxEvalKeywords().back().code != kEvalRate) {
        // Without clearing the flag, LoadKeywords would return at once and add nothing to the
        // rebuilt table.
        g_wordsLoaded = false;
        LoadKeywords();
    }
    if (!CxxEval::ParseText())
        return false;
    // Writes the references anew in the current naming mode, so the tokens show the objects' own
    // texts and not the spelling that was typed.
    SetMode(m_namesMode, m_namer);
    RebuildSentence();
    return true;
}

// Resets the results of parsing. The document, the owner, the namer and the naming mode are not
// touched here.
void CjeEval::Clear() {
    CxxEval::Clear();
    m_changeMode = false;
    m_usesHash = false;
    m_needsStart = false;
    m_bracketDepth = 0;
    m_awaiting = 0;
    m_missingChannels = 0;
    m_missingIndependent = 0;
    m_missingConstants = 0;
    // The sentence is reset and not emptied, so its subject is kept.
    m_sentence.ResetStatement();
}

// Null when the token has no extra or one of another type, so the result has to be tested before
// use.
CjeEvalTokenExtra* CjeEval::ExtraOf(const CxxEvalToken& token) {
    return dynamic_cast<CjeEvalTokenExtra*>(token.extra.get());
}

// --- reference syntax -----------------------------------------------------------------------

CjeChannel* CjeEval::FindChannel(const CxxTString& name) const {
    // A namer decides alone: if it finds nothing, the document is not asked.
    if (m_namer) {
        CjeChannel* c =
            m_namer->FindChannel(name, m_namesMode ? CjeSOBNamer::kByName : CjeSOBNamer::kBySymbol);
        // The namer may return an object of another kind; only channel kinds are accepted.
        return c && CjeSys::IsChannelKind(c->GetKind()) ? c : nullptr;
    }
    if (!m_doc || !m_doc->GetSys())
        return nullptr;
    CjeSOB* found = nullptr;
    const CjeChannelList& channels = m_doc->GetSys()->GetChannels();
    const bool ok = m_namesMode ? channels.FindByName(name, found) : channels.FindBySymbol(name, found);
    return ok ? dynamic_cast<CjeChannel*>(found) : nullptr;
}

CjeSOB* CjeEval::FindConstant(const CxxTString& name) const {
    if (m_namer) {
        CjeSOB* c = m_namer->FindConstant(name, m_namesMode ? CjeSOBNamer::kByName : CjeSOBNamer::kBySymbol);
        return c && c->GetKind() == CjeSOBKind::Constant ? c : nullptr;
    }
    if (!m_doc || !m_doc->GetSys())
        return nullptr;
    CjeSOB* found = nullptr;
    const CjeSOBList& constants = m_doc->GetSys()->GetConstants();
    // Without a namer, both symbol and name are accepted whatever the naming mode, and the symbol
    // is tried first.
    if (constants.FindBySymbol(name, found) || constants.FindByName(name, found))
        return found;
    return nullptr;
}

// The whole identifier has to be a channel; a channel whose name is only the beginning of it does
// not match. On success, end is the position behind the name.
bool CjeEval::ChannelNameAt(int position, int& end, CjeChannel*& channel) const {
    channel = nullptr;
    if (!IsIdentifierAt(m_text, position, end))
        return false;
    channel = FindChannel(
        m_text.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(end - position)));
    return channel != nullptr;
}

// Expects m_textPos to stand behind the operand that began at start. The token is added before
// PushLeaf is called, and running out of memory sets the error code instead of throwing.
bool CjeEval::AppendReference(std::int32_t kind, int start, CjeChannel* first, CjeChannel* second,
                              CjeSOB* constant) {
    SkipSpaces();
    Changed();
    try {
        CxxEvalToken token;
        token.kind = kind;
        // The spaces behind the operand have been skipped by now, so they become part of the
        // token's text.
        token.text.assign(m_text, static_cast<std::size_t>(start),
                          static_cast<std::size_t>(m_textPos - start));
        auto extra = std::make_unique<CjeEvalTokenExtra>();
        extra->first = first;
        extra->second = second;
        extra->constant = constant;
        token.extra = std::move(extra);
        m_tokens.push_back(std::move(token));
    } catch (const std::bad_alloc&) {
        m_error = kEvalErrorMemory;
        return false;
    } catch (const std::length_error&) {
        m_error = kEvalErrorMemory;
        return false;
    }
    return PushLeaf();
}

// The forms are tried in a fixed order: area or rate keyword, short rate form, change sign,
// channel, constant. A name that belongs to both a channel and a constant is therefore read as the
// channel.
bool CjeEval::ParseOperandText() {
    const int start = m_textPos;
    int length = 0;
    const std::int32_t code = CxxEvalKeywords().Find(m_text, m_textPos, length);
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    // A symbol set to zero never matches, and neither does a position behind the end of the text.
    auto at = [&](char16_t c) {
        return c && m_textPos < static_cast<int>(m_text.size()) &&
               m_text[static_cast<std::size_t>(m_textPos)] == c;
    };
    // Once the keyword is recognised there is no way back to the other forms: a missing bracket,
    // separator or channel is an error, with m_textPos at the place where it was expected.
    if (code == kEvalArea || code == kEvalRate) {
        m_textPos += length;
        SkipSpaces();
        if (!at(s.openChar)) {
            m_error = kEvalErrorBracket;
            return false;
        }
        ++m_textPos;
        SkipSpaces();
        int end = 0;
        CjeChannel* first = nullptr;
        CjeChannel* second = nullptr;
        if (!ChannelNameAt(m_textPos, end, first)) {
            m_error = kEvalErrorOperand;
            return false;
        }
        m_textPos = end;
        SkipSpaces();
        if (!at(s.listChar)) {
            m_error = kEvalErrorBracket;
            return false;
        }
        ++m_textPos;
        SkipSpaces();
        if (!ChannelNameAt(m_textPos, end, second)) {
            m_error = kEvalErrorOperand;
            return false;
        }
        m_textPos = end;
        SkipSpaces();
        if (!at(s.closeChar)) {
            m_error = kEvalErrorBracket;
            return false;
        }
        ++m_textPos;
        return AppendReference(code, start, first, second, nullptr);
    }
    const CjeEvalWords& w = g_words;
    int end = 0;
    CjeChannel* channel = nullptr;
    // The short form counts only when the text in front, the channel and the text behind all fit.
    // Otherwise m_textPos has not moved, and the same characters can still be read as an ordinary
    // name.
    if (!w.rateD.empty() && MatchTextAt(m_text, m_textPos, w.rateD)) {
        const int nameAt = m_textPos + static_cast<int>(w.rateD.size());
        if (ChannelNameAt(nameAt, end, channel) && !w.rateDt.empty() && MatchTextAt(m_text, end, w.rateDt)) {
            m_textPos = end + static_cast<int>(w.rateDt.size());
            // There is no second channel here, and none is needed: the value of a rate is taken
            // from the first object alone.
            return AppendReference(kEvalRate, start, channel, nullptr, nullptr);
        }
    }
    if (!w.hash.empty() && MatchTextAt(m_text, m_textPos, w.hash)) {
        const int nameAt = m_textPos + static_cast<int>(w.hash.size());
        if (ChannelNameAt(nameAt, end, channel)) {
            m_textPos = end;
            return AppendReference(kEvalChange, start, channel, nullptr, nullptr);
        }
    }
    if (ChannelNameAt(m_textPos, end, channel)) {
        m_textPos = end;
        return AppendReference(kEvalChannel, start, channel, nullptr, nullptr);
    }
    if (IsIdentifierAt(m_text, m_textPos, end)) {
        CjeSOB* constant = FindConstant(
            m_text.substr(static_cast<std::size_t>(m_textPos), static_cast<std::size_t>(end - m_textPos)));
        if (constant) {
            m_textPos = end;
            return AppendReference(kEvalConstant, start, nullptr, nullptr, constant);
        }
    }
    // In this case m_textPos still stands at the start of the operand.
    m_error = kEvalErrorOperand;
    return false;
}

// The counterpart of ParseOperandText for a formula that already consists of tokens: it steps over
// one reference and looks up no names.
bool CjeEval::ParseOperandToken() {
    if (!EvalIsReference(GetCompileTokenKind())) {
        m_error = kEvalErrorOperand;
        return false;
    }
    ++m_tokenCursor;
    return PushLeaf();
}

// --- evaluation -----------------------------------------------------------------------------

double CjeEval::ReferenceValue(const CxxEvalToken& token) {
    // An area and a rate are taken at m_item, so that has to be set before. Channel and change use
    // the live values, which do not depend on m_item here.
    const CjeEvalTokenExtra* x = ExtraOf(token);
    if (!x)
        return kMissingValue;
    switch (token.kind) {
    case kEvalArea:
        return x->first && x->second ? x->first->GetRunningArea(x->second, m_item) : kMissingValue;
    case kEvalRate:
        return x->first ? x->first->GetTimeRate(m_item) : kMissingValue;
    case kEvalChannel:
        return x->first ? x->first->GetLiveValue() : kMissingValue;
    case kEvalChange:
        return x->first ? x->first->GetLiveChange() : kMissingValue;
    case kEvalConstant:
        return x->constant ? x->constant->GetConstantValue() : kMissingValue;
    default:
        return kMissingValue;
    }
}

namespace {

// The cast is unchecked. It holds because ResolveOperand hands these readers a pointer of exactly
// this type.
const CjeEvalTokenExtra& Refs(const void* source) {
    return *static_cast<const CjeEvalTokenExtra*>(source);
}

// The readers of the references: each the same value ReferenceValue gives, failing the
// evaluation on a missing one.
bool ReadArea(CxxEval& eval, const void* source, double& value) {
    const CjeEvalTokenExtra& x = Refs(source);
    // The evaluator can be cast to CjeEval because only CjeEval::ResolveOperand gives out this
    // reader.
    value = x.first && x.second ? x.first->GetRunningArea(x.second, static_cast<CjeEval&>(eval).m_item)
                                : kMissingValue;
    return !IsMissing(value);
}

bool ReadRate(CxxEval& eval, const void* source, double& value) {
    const CjeEvalTokenExtra& x = Refs(source);
    value = x.first ? x.first->GetTimeRate(static_cast<CjeEval&>(eval).m_item) : kMissingValue;
    return !IsMissing(value);
}

bool ReadChannel(CxxEval&, const void* source, double& value) {
    const CjeEvalTokenExtra& x = Refs(source);
    value = x.first ? x.first->GetLiveValue() : kMissingValue;
    return !IsMissing(value);
}

bool ReadChange(CxxEval&, const void* source, double& value) {
    const CjeEvalTokenExtra& x = Refs(source);
    value = x.first ? x.first->GetLiveChange() : kMissingValue;
    return !IsMissing(value);
}

bool ReadConstant(CxxEval&, const void* source, double& value) {
    const CjeEvalTokenExtra& x = Refs(source);
    value = x.constant ? x.constant->GetConstantValue() : kMissingValue;
    return !IsMissing(value);
}

// A reference without its objects (damaged, or of the base's kind of extra).
bool ReadNothing(CxxEval&, const void*, double& value) {
    value = kMissingValue;
    return false;
}

} // namespace

// Picks the reader of an operand once, so that the kind need not be examined at each evaluation.
// The pointers it returns lead into the token's extra or into the channel and last no longer than
// these do.
CxxEval::ResolvedOperand CjeEval::ResolveOperand(const CxxEvalToken& token) {
    if (!EvalIsReference(token.kind))
        return {};
    const CjeEvalTokenExtra* x = ExtraOf(token);
    if (!x)
        return {&ReadNothing, nullptr};
    switch (token.kind) {
    case kEvalArea:
        return {&ReadArea, x};
    case kEvalRate:
        return {&ReadRate, x};
    case kEvalChannel:
        // Read in place: a formula channel reads its channels' live values at every item.
        if (x->first)
            return {nullptr, nullptr, x->first->LiveValueSlot()};
        // Reached only without a channel; the reader then yields the missing value and fails the
        // evaluation.
        return {&ReadChannel, x};
    case kEvalChange:
        return {&ReadChange, x};
    default:
        return {&ReadConstant, x};
    }
}

// Handles the step at m_evalStep. The entry in m_postfix is an index into m_tokens: if step 2
// holds 5, token 5 is evaluated. Both indices are checked, and a token that is no reference passes
// unchanged.
bool CjeEval::EvaluateOther() {
    if (m_evalStep < 0 || static_cast<std::size_t>(m_evalStep) >= m_postfix.size()) {
        m_error = kEvalErrorOperand;
        return false;
    }
    const std::int32_t entry = m_postfix[static_cast<std::size_t>(m_evalStep)];
    if (entry < 0 || static_cast<std::size_t>(entry) >= m_tokens.size()) {
        m_error = kEvalErrorOperand;
        return false;
    }
    CxxEvalToken& token = m_tokens[static_cast<std::size_t>(entry)];
    if (!EvalIsReference(token.kind))
        return true;
    const double value = ReferenceValue(token);
    // The value is stored before the test, so a token that fails holds the missing value and not
    // the one of an earlier item.
    token.value = value;
    if (IsMissing(value)) {
        m_error = kEvalErrorOperand;
        return false;
    }
    return true;
}

double CjeEval::GetValue() {
    double value = 0.0;
    if (Evaluate(value))
        return value;
    return FailureValue();
}

// Separates a calculation that went wrong from one that lacked its data: underflow, overflow and
// domain errors give kFailedValue, everything else kMissingValue. It goes by m_error, so it has to
// be called before that is reset.
double CjeEval::FailureValue() const {
    if (m_error == kEvalErrorUnderflow || m_error == kEvalErrorOverflow || m_error == kEvalErrorDomain)
        return kFailedValue;
    return kMissingValue;
}

// The range excludes end, and out needs room for end - first values: items 10 to 13 fill out[0] to
// out[2]. The result is true when no value is missing, which also holds for an empty range.
bool CjeEval::EvaluateItems(int first, int end, double* out) {
    if (end - first > 1) {
        bool all = true;
        if (EvaluateColumns(first, end, out, all))
            return all;
    }
    bool all = true;
    // Reached for a single item, or when the formula cannot run as columns. Afterwards m_item
    // stays at the last item computed.
    for (int item = first; item < end; ++item) {
        m_item = item;
        const double v = GetValue();
        out[item - first] = v;
        all = all && !IsMissing(v);
    }
    return all;
}

// Gives each distinct channel or constant one column, however often it occurs: references to A, B
// and A get columns 0, 1 and 0, with two sources. Tokens of kinds below kEvalFirstDerived keep -1.
bool CjeEval::ColumnSources(std::vector<int>& columnOfToken, std::vector<CjeSOB*>& sources) const {
    // A change against the base value, an area or a rate depends on more than its own item,
    // and a rate-form formula on the value before: those stay item by item.
    if (m_changeMode || m_usesHash)
        return false;
    columnOfToken.assign(m_tokens.size(), -1);
    sources.clear();
    for (std::size_t i = 0; i < m_tokens.size(); ++i) {
        const CxxEvalToken& t = m_tokens[i];
        if (t.kind < kEvalFirstDerived)
            continue;
        const CjeEvalTokenExtra* x = ExtraOf(t);
        CjeSOB* source = nullptr;
        if (x && t.kind == kEvalChannel)
            source = x->first;
        else if (x && t.kind == kEvalConstant)
            source = x->constant;
        // An area, a rate or a reference that has lost its object leaves no source, and one such
        // token rules out columns for the whole formula.
        if (!source)
            return false;
        const auto known = std::find(sources.begin(), sources.end(), source);
        // The number has to be taken before push_back, which may invalidate the iterator. For a
        // new source it equals the old size, which is the index the source is about to get.
        columnOfToken[i] = static_cast<int>(known - sources.begin());
        if (known == sources.end())
            sources.push_back(source);
    }
    return true;
}

bool CjeEval::CompileColumns(CxxEvalColumns& program, std::vector<int>& columnOfToken,
                             std::vector<CjeSOB*>& sources) const {
    if (!ColumnSources(columnOfToken, sources))
        return false;
    // Both special values have to be known to the program, so that they are recognised in the
    // columns and failures come out as the same two values FailureValue gives.
    program.SetMissingMarkers({kMissingValue, kFailedValue});
    program.SetFailureValues(kMissingValue, kFailedValue);
    // The position of a token is worked out from its address, so the callback relies on getting
    // the elements of m_tokens themselves and not copies.
    return program.Compile(*this, [&](const CxxEvalToken& t) { return columnOfToken[&t - m_tokens.data()]; });
}

// Compiles a program and throws it away, without reading a value. The answer costs a full
// compilation, so it is better kept than asked for at every item.
bool CjeEval::CanRunAsColumns() const {
    std::vector<int> columnOfToken;
    std::vector<CjeSOB*> sources;
    CxxEvalColumns program;
    return CompileColumns(program, columnOfToken, sources);
}

// False means that neither out nor all has been written, and the caller can still compute item by
// item.
bool CjeEval::EvaluateColumns(int first, int end, double* out, bool& all) {
    std::vector<int> columnOfToken;
    std::vector<CjeSOB*> sources;
    CxxEvalColumns program;
    if (first < 0 || !CompileColumns(program, columnOfToken, sources))
        return false;
    const std::size_t rows = static_cast<std::size_t>(end - first);
    std::vector<std::vector<double>> columns(sources.size(), std::vector<double>(rows));
    std::vector<const double*> pointers(sources.size());
    for (std::size_t k = 0; k < sources.size(); ++k) {
        std::vector<double>& column = columns[k];
        // A channel is read at each item; a constant holds one value for all of them.
        if (auto* channel = dynamic_cast<CjeChannel*>(sources[k])) {
            // The stored value of each item is read here, not the live one, so m_item plays no
            // part: row 0 is item first.
            for (std::size_t i = 0; i < rows; ++i)
                column[i] = channel->GetValue(first + static_cast<int>(i));
        } else {
            std::fill(column.begin(), column.end(), sources[k]->GetConstantValue());
        }
        pointers[k] = column.data();
    }
    all = program.Run(pointers.data(), rows, out);
    // Failures of single rows are found in out; an error left by an earlier evaluation must not
    // remain.
    m_error = 0;
    return true;
}

// --- texts of references --------------------------------------------------------------------

CxxTString CjeEval::GetObjectText(CjeSOB* object, CjeSOBNamer* namer) const {
    // A namer takes precedence over the object's own texts; the naming mode chooses between name
    // and symbol in both cases.
    if (!object)
        return u"?";
    if (namer)
        return m_namesMode ? namer->GetName(object) : namer->GetSymbol(object);
    return object->GetNameOrSymbol(m_namesMode);
}

CxxTString CjeEval::GetReferenceText(const CxxEvalToken& token, CjeSOBNamer* namer) const {
    const CjeEvalTokenExtra* x = ExtraOf(token);
    if (!x || !EvalIsReference(token.kind))
        return u"?";
    // Constants are shown under their own name or symbol even when there is a namer.
    if (token.kind == kEvalConstant)
        return GetObjectText(x->constant, nullptr);
    // For an area this is the first channel only; RenderTokenText writes the full form.
    return GetObjectText(x->first, namer);
}

// Builds the text from the objects, so it follows a renamed channel. A token without a
// CjeEvalTokenExtra keeps the text it has.
void CjeEval::RenderTokenText(CxxEvalToken& token, CjeSOBNamer* namer) {
    const CjeEvalTokenExtra* x = ExtraOf(token);
    if (!x)
        return;
    const CxxEvalSymbols& s = CxxEvalSymbolTexts();
    const CjeEvalWords& w = g_words;
    switch (token.kind) {
    case kEvalArea:
        token.text = w.area + s.openBracket + GetObjectText(x->first, namer) + s.listSeparator +
                     GetObjectText(x->second, namer) + s.closeBracket;
        break;
    case kEvalRate:
        // A rate is written in the short form, even if it was typed with the keyword and two
        // channels.
        token.text = w.rateD + GetObjectText(x->first, namer) + w.rateDt;
        break;
    case kEvalChannel:
        token.text = GetObjectText(x->first, namer);
        break;
    case kEvalChange:
        token.text = w.hash + GetObjectText(x->first, namer);
        break;
    case kEvalConstant:
        token.text = GetObjectText(x->constant, nullptr);
        break;
    default:
        break;
    }
}

void CjeEval::RenderAll(CjeSOBNamer* namer) {
    for (CxxEvalToken& t : m_tokens)
        if (EvalIsReference(t.kind))
            RenderTokenText(t, namer);
}

void CjeEval::SetMode(bool namesMode, CjeSOBNamer* namer) {
    // The mode is set before rendering, because GetObjectText reads it. The namer is used for this
    // rendering only and is not stored.
    m_namesMode = namesMode;
    RenderAll(namer);
}

void CjeEval::GetFlags(bool& compound, bool& simple, bool& notCondition) const {
    compound = IsJoinedCondition();
    simple = IsComparisonOnly();
    notCondition = IsNotCondition();
}

// Both flags are derived from the tokens and the change mode, so after a change to either they are
// out of date until this runs.
bool CjeEval::ScanHashTokens() {
    m_usesHash = false;
    for (const CxxEvalToken& t : m_tokens)
        if (t.kind == kEvalChange)
            m_usesHash = true;
    m_needsStart = m_changeMode || m_usesHash;
    return m_needsStart;
}

bool CjeEval::HasRateReference(const CxxEvalTokenV& tokens) {
    for (const CxxEvalToken& t : tokens)
        if (t.kind == kEvalRate)
            return true;
    return false;
}

// --- archive --------------------------------------------------------------------------------

void CjeEval::Serialize(CxxArchive& ar) {
    const int version = ar.SerializeClass(Creator());
    // The base comes first when reading, because the tokens it restores are needed by the loop
    // below and by ScanHashTokens.
    CxxEval::Serialize(ar);
    if (ar.IsStoring()) {
        m_sentence.Serialize(ar);
        CjeExchangeDocReference(ar, m_doc, m_doc);
        ArchiveWriteObjectPtr(ar, m_owner);
        ar.WriteBool(m_namesMode);
        ar.WriteBool(m_changeMode);
        ar.WriteBool(m_usesHash);
        ar.WriteBool(m_needsStart);
        return;
    }
    // A reference whose objects did not come back stands for nothing: it shows "?" and
    // fails when computed, like one whose object was deleted.
    for (CxxEvalToken& t : m_tokens) {
        if (EvalIsReference(t.kind) && !ExtraOf(t)) {
            t.extra = std::make_unique<CjeEvalTokenExtra>();
            RenderTokenText(t, nullptr);
            Changed();
        }
    }
    // Each version adds its parts in the middle of the layout, so the order of these tests is the
    // order in the file. Version 1 has only the three flags behind the base part; version 3 has
    // the object list and the sentence in front of them.
    if (version == 2 || version == 3) {
        // Nothing reads the object list of these layouts any more; it is read past.
        CjeSOBList objects;
        objects.Serialize(ar);
    }
    if (version >= 2)
        m_sentence.Serialize(ar);
    // The reference is read relative to the document already set, or else to the one being read at
    // the moment.
    if (version >= 5)
        CjeExchangeDocReference(ar, m_doc, m_doc ? m_doc : CjeDoc::BeingRead());
    if (version >= 4) {
        CjeSOB* owner = nullptr;
        ArchiveReadReference(ar, owner);
        m_owner = owner;
    }
    m_namesMode = ar.ReadBool();
    m_changeMode = ar.ReadBool();
    // Version 6 put this flag between the other two, so it has to be read before m_needsStart.
    if (version >= 6)
        m_usesHash = ar.ReadBool();
    m_needsStart = ar.ReadBool();
    // Older layouts lack the flag, so it is worked out from the tokens; this also replaces the
    // m_needsStart just read.
    if (version < 6)
        ScanHashTokens();
}
