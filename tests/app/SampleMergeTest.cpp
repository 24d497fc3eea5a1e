// File > Merge of one shipped sample into another, as a user gives it: every recorded
// channel of the merged file arrives under its own name with every one of its values, and
// what the open document held stays as it was.
#include "core/CxxFileSpec.h"
#include "core/CxxSentinel.h"
#include "engine/document/channels/CjeChannel.h"
#include "engine/document/objects/CjeChannelList.h"
#include "engine/document/objects/CjeSys.h"
#include "tests/app/CommandTestSupport.h"

#include <map>

namespace {

struct Column {
    std::u16string name;
    std::u16string units;
    std::vector<double> values;
};

// The channels of a document that hold values of their own, by their place in the list.
std::vector<Column> Columns(CjeDoc& doc) {
    std::vector<Column> out;
    for (CjeSOB* object : doc.GetSys()->GetChannels()) {
        auto* channel = static_cast<CjeChannel*>(object);
        if (channel->GetItemsState() != 1)
            continue;
        Column column{channel->GetName(), channel->GetUnits(), {}};
        for (int i = 0; i < doc.GetItemCount(); ++i)
            column.values.push_back(channel->GetValue(i));
        out.push_back(column);
    }
    return out;
}

class SampleMerge : public CommandTest {
protected:
    static std::u16string Sample(const char16_t* title) {
        return CxxFileSpec::GetProgramDataFolder() + u"Samples/Data/" + title + u".jsm";
    }
    CVexloraDoc* Open(const std::u16string& path) {
        boxAnswers = {IDNO};
        auto* doc = dynamic_cast<CVexloraDoc*>(app.OpenDocumentFile(path.c_str()));
        boxAnswers.clear();
        return doc;
    }
};

TEST_F(SampleMerge, EveryMergedValueEqualsItsSourceAndTheOpenDocumentKeepsItsOwn) {
    const struct {
        const char16_t* into;
        const char16_t* merged;
    } pairs[] = {
        {u"Charging a capacitor", u"Cooling of hot water"},
        {u"Cooling of hot water", u"Light and temperature outdoors"},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(Utf16ToUtf8(std::u16string(pair.into) + u" <- " + pair.merged));
        CVexloraDoc* source = Open(Sample(pair.merged));
        ASSERT_NE(source, nullptr);
        const std::vector<Column> theirs = Columns(source->GetEngineDoc());
        const int theirItems = source->GetEngineDoc().GetItemCount();
        // Its model variables come whether they hold values or not; its idle timing
        // channels (empty, nothing refers to them) are no data of it.
        int emptyVariables = 0;
        for (CjeSOB* object : source->GetEngineDoc().GetSys()->GetChannels()) {
            const CjeSOBKind kind = object->GetKind();
            const bool variable = kind == CjeSOBKind::Variable || kind == CjeSOBKind::SteppedVariable ||
                                  kind == CjeSOBKind::FormulaVariable;
            emptyVariables += variable && !static_cast<CjeChannel*>(object)->HasItems() ? 1 : 0;
        }
        ASSERT_FALSE(theirs.empty());
        app.CloseAllDocuments(true);

        CVexloraDoc* doc = Open(Sample(pair.into));
        ASSERT_NE(doc, nullptr);
        CjeDoc& engine = doc->GetEngineDoc();
        const std::vector<Column> mine = Columns(engine);
        const int myItems = engine.GetItemCount();
        const int channelsBefore = engine.GetSys()->GetChannels().Count();

        messages.clear();
        dialogAnswers = {Sample(pair.merged)};
        Command(32848);
        EXPECT_TRUE(messages.empty()) << Utf16ToUtf8(messages.front());
        EXPECT_EQ(engine.GetItemCount(), std::max(myItems, theirItems));
        EXPECT_TRUE(doc->IsModified());

        // The open document's channels first, as they were; then one channel for each
        // merged one, with its name, units and values, and missing values after its end.
        const std::vector<Column> after = Columns(engine);
        ASSERT_EQ(after.size(), mine.size() + theirs.size());
        EXPECT_EQ(engine.GetSys()->GetChannels().Count(),
                  channelsBefore + static_cast<int>(theirs.size()) + emptyVariables);
        for (std::size_t c = 0; c < after.size(); ++c) {
            const Column& expected = c < mine.size() ? mine[c] : theirs[c - mine.size()];
            SCOPED_TRACE(Utf16ToUtf8(expected.name));
            EXPECT_EQ(after[c].name, expected.name);
            EXPECT_EQ(after[c].units, expected.units);
            for (std::size_t i = 0; i < after[c].values.size(); ++i) {
                const double want = i < expected.values.size() ? expected.values[i] : kMissingValue;
                ASSERT_EQ(after[c].values[i], want) << "item " << i;
            }
        }
        boxAnswers = {IDNO};
        app.CloseAllDocuments(true);
    }
}

} // namespace
