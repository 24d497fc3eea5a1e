// Doubles for the engine document's tests: parts that record what happens to them, and
// model objects whose kinds, references and failures a test chooses.
#pragma once

#include "engine/document/channels/CjeChannel.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocRequests.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/objects/CjeSOBFactory.h"
#include "engine/document/objects/CjeSys.h"
#include "platform/system/Utf.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

// One log for every double of a test.
inline std::vector<std::string>& EventLog() {
    // As a local static of an inline function, this is one object for the whole test program.
    // Nothing in this header empties it, so events of an earlier test stay until a test clears
    // them.
    static std::vector<std::string> log;
    return log;
}
inline void Log(const std::string& event) {
    EventLog().push_back(event);
}

// A part of any slot that logs its making, attaching, hints and destruction.
template <class Base>
class LoggedPart : public Base {
public:
    explicit LoggedPart(std::string name, bool hearsItemHints = true)
        : m_name(std::move(name)), m_hearsItemHints(hearsItemHints) {
        // Reads the member, because the parameter has already been moved from.
        Log("make " + m_name);
    }
    // Logged before the base class's destructor runs, so whatever that logs comes after this
    // entry.
    ~LoggedPart() override { Log("destroy " + m_name); }
    void SetDoc(CjeDoc* doc) override {
        // Logged ahead of the base call, so events the attaching sets off follow this one.
        Log("attach " + m_name);
        Base::SetDoc(doc);
    }
    void OnUpdate(const CjeHintNote& note) override {
        if (m_logHints)
            Log(m_name + " " + std::to_string(HintNumber(note.hint)));
        // The base gets the note even when m_logHints is off; the switch silences only the log
        // entry.
        Base::OnUpdate(note);
    }
    // Whatever its slot's real part says, the double says what the test chose.
    bool HearsItemHints() const override { return m_hearsItemHints; }
    std::string m_name;
    bool m_logHints = true;
    bool m_hearsItemHints = true;
};

// A logger whose state, replay and failures the test sets.
class TestLogger : public LoggedPart<CjeLoggerPart> {
public:
    using LoggedPart::LoggedPart;
    void GetDatum(int item) override { Log(m_name + " datum " + std::to_string(item)); }
    // Reserves nothing; it only throws when n is above the limit, so a request equal to
    // m_reserveLimit still passes.
    void Reserve(int n) override {
        if (n > m_reserveLimit)
            throw std::bad_alloc();
    }
    void BeginRun() override { Log(m_name + " begin run"); }
    void Poll() override { Log(m_name + " poll"); }
    int m_reserveLimit = 1 << 30;
};

// Logs under the fixed name "media", with no switch to silence its hints.
class TestMedia : public CjeMediaPart {
public:
    TestMedia() { Log("make media"); }
    ~TestMedia() override { Log("destroy media"); }
    void SetDoc(CjeDoc* doc) override {
        Log("attach media");
        CjeMediaPart::SetDoc(doc);
    }
    // Only logs; the note is not handed on to CjeMediaPart.
    void OnUpdate(const CjeHintNote& note) override {
        Log("media " + std::to_string(HintNumber(note.hint)));
        // Shows whether the document had already dropped its context channel when the deletion was
        // announced, which lets a test check that order. A part not attached to a document logs
        // only the hint.
        if (note.hint == CjeHint::ObjectDeleted && m_doc)
            Log(m_doc->GetContextChannel() ? "context still set" : "context cleared");
    }
    void Empty() override {
        Log("empty media");
        CjeMediaPart::Empty();
    }
};

// A model object of chosen kinds that refers to chosen objects.
class TestSOB : public CjeSOB {
public:
    // The kinds given here decide AcceptsKind alone; the inherited m_kind is not set from them.
    explicit TestSOB(std::set<CjeSOBKind> kinds = {CjeSOBKind::None}) : m_kinds(std::move(kinds)) {}
    bool AcceptsKind(CjeSOBKind kind) const override { return m_kinds.count(kind) > 0; }
    // Looks only at the direct entries of m_refs and answers 1 at the first match, so a target
    // listed twice still gives 1. The last argument is left untouched.
    int References(CjeSOB* target, int, int&) override {
        for (CjeSOB* r : m_refs)
            if (r == target)
                return 1;
        return 0;
    }
    const CxxTString& GetName() override { return m_name; }
    const CxxTString& GetSymbol() override { return m_symbol; }
    bool IsOpenGroup() const override { return m_open; }
    // Goes by the inherited m_kind, so a test that needs a rule must set that field; listing Rule
    // in m_kinds does not do it.
    bool IsRule() override { return m_kind == CjeSOBKind::Rule; }
    CjeSOB* GetRuleTarget() override { return m_target; }
    bool PrepareReplay(int, int& length) override {
        // Logged before the possible throw, so an attempt that fails is still seen in the log.
        Log("prepare " + Utf16ToUtf8(m_name));
        if (m_throw)
            throw std::runtime_error("replay");
        // Raises the length to at least 5 and never shortens it: 3 becomes 5, 8 stays 8. This
        // happens even when the answer is false.
        length = std::max(length, 5);
        return m_answer;
    }
    const CxxTString& GetUnits() override { return m_units; }
    void SetTexts(const CxxTString& name, const CxxTString& units, const CxxTString& symbol) override {
        m_name = name;
        m_units = units;
        m_symbol = symbol;
    }
    double GetConstantValue() override { return m_value; }
    CxxTString& GetValueText(CxxTString& text) override { return text = m_valueText; }
    void SetConstantValue(double value, const CxxTString& text) override {
        // Thrown before either field changes, so after a failure the old value and its text still
        // belong together.
        if (m_throwOnValue)
            throw std::bad_alloc();
        m_value = value;
        m_valueText = text;
    }
    std::set<CjeSOBKind> m_kinds;
    // Not owned: the test must keep these objects alive for as long as References may be called.
    std::vector<CjeSOB*> m_refs;
    CxxTString m_name;
    CxxTString m_units;
    CxxTString m_symbol;
    double m_value = kMissingValue;
    CxxTString m_valueText;
    bool m_throwOnValue = false;
    bool m_open = true;
    bool m_answer = true;
    bool m_throw = false;
    CjeSOB* m_target = nullptr;
};

// A channel that logs its run events and can refer to other objects.
class TestChannel : public CjeChannel {
public:
    TestChannel() { SetLive(1.0); }
    int References(CjeSOB* target, int, int&) override {
        for (CjeSOB* r : m_refs)
            if (r == target)
                return 1;
        return 0;
    }
    // Like the logger's double, makes no room and only fails above the limit; the values live in
    // maps that grow by themselves.
    void Reserve(int n) override {
        if (n > m_reserveLimit)
            throw std::bad_alloc();
    }
    bool CanRemove() override { return m_canRemove; }
    // The count is checked first because indexing the map would insert a 0 for an absent item and
    // report that instead of kMissingValue.
    double GetValue(int item) override { return m_values.count(item) ? m_values[item] : kMissingValue; }
    void SetValue(int item, double value) override { m_values[item] = value; }
    int GetTimeUnit() override { return m_timeUnit; }
    void ApplyTimeUnit(int unit) override { m_timeUnit = unit; }
    // The run events are logged only with m_log on, which is off by default, so tests about other
    // things keep a short log.
    void BeginRecalculate(int count) override {
        if (m_log)
            Log("start " + std::to_string(count));
    }
    void RecalculateItem(int item) override {
        if (m_log)
            Log("item " + std::to_string(item));
    }
    void AddItem(int item) override {
        if (m_log)
            Log("add " + std::to_string(item));
        // Done whether or not the event was logged, since the base channel must still take the
        // item.
        CjeChannel::AddItem(item);
    }
    void SaveMonitorValues() override {
        if (m_log)
            Log("monitor");
    }
    void EndLogging(int count) override {
        if (m_log)
            Log("end " + std::to_string(count));
    }
    // The channel-level shares of the list operations log with the channel's name.
    int GetInputIndex() const override { return m_input; }
    void PrepareJoinLines(CjeChannel* x1, CjeChannel* x2, bool smooth) override {
        // A channel named Y joined over A and no second channel, smoothed, logs "Y join A -
        // smooth".
        LogScale("join " + NameOf(x1) + " " + NameOf(x2) + (smooth ? " smooth" : " simple"));
    }
    void ResetScaleToAutomatic() override { LogScale("automatic"); }
    // The flag serves once: with m_refit set, the first call logs "fit" and returns true, and the
    // next logs "no fit" and returns false.
    bool FitScaleIfFlagged() override {
        LogScale(m_refit ? "fit" : "no fit");
        const bool fitted = m_refit;
        m_refit = false;
        return fitted;
    }
    void SetScaleLimitsFromItems(CjeChannel* a, CjeChannel* b, int itemA, double valueA, int itemB,
                                 double valueB) override {
        // The values are cut to whole numbers for the log only, 2.9 appearing as 2 and -2.9 as -2;
        // the base below gets them unchanged.
        LogScale("limits " + NameOf(a) + " " + NameOf(b) + " " + std::to_string(itemA) + " " +
                 std::to_string(static_cast<int>(valueA)) + " " + std::to_string(itemB) + " " +
                 std::to_string(static_cast<int>(valueB)));
        CjeChannel::SetScaleLimitsFromItems(a, b, itemA, valueA, itemB, valueB);
    }
    void ClearZoneMark() override { LogScale("zone cleared"); }
    void SetText(int item, const CxxTString& text) override {
        // Fails before the map is touched, so the item keeps the text it had.
        if (m_throwOnText)
            throw std::bad_alloc();
        m_texts[item] = text;
    }
    // An item without an entry reads as 0, and asking does not add one.
    int GetRangeMark(int item) override { return m_marks.count(item) ? m_marks[item] : 0; }
    void SetRangeMark(int item, int mark) override {
        if (mark != 0)
            m_marks[item] = mark;
    }
    // Only remembers both pointers, so a test can compare which objects were passed.
    void TakeRangeSetup(CjeSOB* from, CjeSOB* data) override {
        m_rangeFrom = from;
        m_rangeData = data;
    }
    // A null object gives "-", which keeps the number of words in a log entry the same.
    static std::string NameOf(CjeSOB* object) { return object ? Utf16ToUtf8(object->GetName()) : "-"; }
    // Has its own switch, apart from m_log, and puts the channel's name first so that entries of
    // several channels can be told apart.
    void LogScale(const std::string& event) {
        if (m_logScales)
            Log(Utf16ToUtf8(m_name) + " " + event);
    }

    std::vector<CjeSOB*> m_refs;
    std::map<int, double> m_values;
    std::map<int, CxxTString> m_texts;
    std::map<int, int> m_marks;
    CjeSOB* m_rangeFrom = nullptr;
    CjeSOB* m_rangeData = nullptr;
    // Stays -1 until a test assigns an index.
    int m_input = -1;
    bool m_refit = false;
    bool m_logScales = false;
    bool m_throwOnText = false;
    int m_reserveLimit = 1 << 30;
    int m_timeUnit = 1;
    bool m_canRemove = true;
    bool m_log = false;
};

// Registers doubles for every kind that has a class (channels for the channel kinds) and
// restores the factory afterwards.
class FactoryDoubles {
public:
    // Goes through the stored numbers 2 to 27 and replaces each kind's creator, keeping the one it
    // replaced.
    FactoryDoubles() {
        for (int stored = 2; stored <= 27; ++stored) {
            const CjeSOBKind kind = SOBKindFromStored(stored);
            CjeSOBCreator creator;
            if (CjeSys::IsChannelKind(kind))
                creator = [] { return std::make_unique<TestChannel>(); };
            else
                creator = [kind] { return std::make_unique<TestSOB>(std::set<CjeSOBKind>{kind}); };
            CjeSOBCreator previous;
            // Only a kind whose registration succeeded is remembered, so the destructor touches no
            // other kind.
            if (CjeRegisterSOBKind(kind, creator, &previous))
                m_previous[kind] = previous;
        }
    }
    // Two of these alive at once must end in reverse order, since the later one has saved the
    // earlier one's doubles as the creators to restore.
    ~FactoryDoubles() {
        for (auto& [kind, creator] : m_previous)
            CjeRegisterSOBKind(kind, creator);
    }

private:
    std::map<CjeSOBKind, CjeSOBCreator> m_previous;
};
