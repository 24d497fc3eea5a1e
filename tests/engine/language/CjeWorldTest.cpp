// The world of units and relations: unit entries and how parameters find theirs, the
// self-reference of a relation, and stored worlds, also damaged ones.
#include "engine/language/CjeWorld.h"

#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

namespace {

// The first list is split at the semicolon and the blank after it is dropped, so "b" is found in
// "a; b". The name asked for is taken as it is: " b" with its blank does not match, and neither
// does an empty name.
TEST(CjeWorld, AUnitEntryMatchesANameOfItsFirstListWithOneOfItsUnits) {
    CjeWUnit unit;
    unit.Set(u"a; b", u"", u"m");
    struct Case {
        const char16_t* name;
        const char16_t* unit;
        bool matches;
    } cases[] = {
        {u"b", u"m", true},  {u"a", u"m", true}, {u"b", u"s", false},
        {u"c", u"m", false}, {u"", u"m", false}, {u" b", u"m", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unit.Matches(c.name, c.unit), c.matches)
            << std::string(CxxTString(c.name).begin(), CxxTString(c.name).end());
}

TEST(CjeWorld, AParameterMakesItsUnitEntryOnceAndReusesIt) {
    CjeWorldData data;
    CjeWParam x;
    x.m_name = u"x";
    x.m_unitText = u"m";
    // No entry fits yet, so one is added, with the parameter's name in both the first and the
    // second list and its unit in the third.
    x.ResolveUnit(data);
    ASSERT_EQ(data.m_units.size(), 1u);
    EXPECT_EQ(x.m_unitIndex, 0);
    EXPECT_EQ(data.m_units[0].m_first, u"x");
    EXPECT_EQ(data.m_units[0].m_second, u"x");
    EXPECT_EQ(data.m_units[0].m_third, u"m");

    CjeWParam again = x;
    // The copied index is cleared so that the entry has to be found by name and unit, not simply
    // carried over.
    again.m_unitIndex = -1;
    again.ResolveUnit(data);
    EXPECT_EQ(again.m_unitIndex, 0);
    EXPECT_EQ(data.m_units.size(), 1u);

    CjeWParam blank;
    // Without name and unit there is nothing to look up: the index stays at -1 and no empty entry
    // is added.
    blank.ResolveUnit(data);
    EXPECT_EQ(blank.m_unitIndex, -1);
    EXPECT_EQ(data.m_units.size(), 1u);
}

// Letters, digits and underscores next to the name make it part of a longer identifier, so vx, xv,
// _v and v2 do not count. A digit in front does not, so 3v contains v. Without an equals sign
// there is no right side, and the search goes on past vv to find a later v.
TEST(CjeWorld, SelfReferenceIsTheResultNameAsAWholeIdentifierOnTheRight) {
    struct Case {
        const char16_t* text;
        bool self;
    } cases[] = {
        {u"v = v + a * t", true},  {u"v=2*v", true},       {u"v = u + a * t", false},
        {u"v = vx + 1", false},    {u"v = xv + 1", false}, {u"v = _v + 1", false},
        {u"v = v2 + 1", false},    {u"v = 3v", true},      {u"v + a * t", false},
        {u"v = u + vv + v", true},
    };
    for (const Case& c : cases) {
        CjeWRelation relation;
        relation.m_result.m_name = u"v";
        relation.m_text = c.text;
        EXPECT_EQ(relation.ComputeSelfReference(), c.self)
            << std::string(CxxTString(c.text).begin(), CxxTString(c.text).end());
        // The answer is returned and also kept in the relation, and both must agree.
        EXPECT_EQ(relation.m_selfReference, c.self);
    }
}

TEST(CjeWorld, FindParamLooksAtTheResultFirst) {
    CjeWRelation relation;
    relation.m_result.m_name = u"v";
    relation.m_inputs.resize(2);
    relation.m_inputs[0].m_name = u"u";
    relation.m_inputs[1].m_name = u"v";
    // The second input is also called v, yet the result is returned, so an input of the same name
    // cannot be reached by this search.
    EXPECT_EQ(relation.FindParam(u"v"), &relation.m_result);
    EXPECT_EQ(relation.FindParam(u"u"), &relation.m_inputs[0]);
    EXPECT_EQ(relation.FindParam(u"w"), nullptr);
}

TEST(CjeWorld, StoredWorlds) {
    {
        // An empty world takes the empty default and stays empty.
        CjeWorld world;
        VectorArchive out(true);
        world.Serialize(out);
        VectorArchive in(out.bytes);
        CjeWorld back;
        back.Serialize(in);
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_TRUE(back.m_data.IsEmpty());
    }
    CjeWorld world;
    world.m_data.AddUnit(u"s; x", u"m", u"km");
    CjeWRelation* relation = world.m_data.AddRelation();
    // The name s0 begins with the result's name but is a different identifier, so the relation is
    // not self-referring when it is read back.
    relation->m_text = u"s = s0 + v * t";
    relation->m_result.m_name = u"s";
    relation->m_result.m_unitText = u"m";
    relation->m_result.m_firstText = u"distance";
    relation->m_result.m_second = 7;
    relation->m_result.m_objectSlot = 2;
    relation->m_inputs.resize(2);
    relation->m_inputs[0].m_name = u"v";
    relation->m_inputs[0].m_unitText = u"m/s";
    relation->m_inputs[1].m_name = u"t";
    relation->m_value = 9;
    // The unit indexes are settled before writing, so the first record already comes from resolved
    // parameters.
    world.m_data.ResolveUnits();
    VectorArchive out(true);
    world.Serialize(out);

    VectorArchive in(out.bytes);
    CjeWorld back;
    back.Serialize(in);
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(back.m_data.m_relations.size(), 1u);
    const CjeWRelation& read = *back.m_data.m_relations[0];
    EXPECT_EQ(read.m_text, relation->m_text);
    EXPECT_FALSE(read.m_selfReference);
    EXPECT_EQ(read.m_result.m_firstText, u"distance");
    EXPECT_EQ(read.m_result.m_unitIndex, 0);
    EXPECT_EQ(read.m_result.m_objectSlot, 2);
    EXPECT_EQ(read.m_inputs.size(), 2u);
    EXPECT_EQ(read.m_value, 9);
    VectorArchive again(true);
    back.Serialize(again);
    // The comparison also takes in stored fields that have no check of their own above.
    EXPECT_EQ(again.bytes, out.bytes);
}

// An empty vector's record with its count (the last four bytes) set to 2^32 - 1.
template <class Vector>
std::vector<unsigned char> HugeCount() {
    Vector empty;
    VectorArchive out(true);
    empty.Serialize(out);
    // The empty vector's count of 0 becomes the largest 32-bit number, with no element data behind
    // it. A reader that trusted it would try to make room for over four billion elements.
    for (std::size_t i = out.bytes.size() - 4; i < out.bytes.size(); ++i)
        out.bytes[i] = 0xff;
    return out.bytes;
}

// Reads the record into a new vector of the given type and expects a format error. The vector must
// also be empty afterwards, so that no half-read content is left behind.
template <class Vector>
void ExpectRefused(const std::vector<unsigned char>& bytes, const char* what) {
    VectorArchive in(bytes);
    Vector back;
    try {
        back.Serialize(in);
        ADD_FAILURE() << what << ": the record was accepted";
    } catch (const ArchiveRaised& raised) {
        EXPECT_EQ(raised.code, CxxArchive::kErrorFormat) << what;
    }
    EXPECT_TRUE(back.empty()) << what;
}

TEST(CjeWorld, DamagedRecordsAreRefused) {
    ExpectRefused<CjeWUnitV>(HugeCount<CjeWUnitV>(), "units");
    ExpectRefused<CjeWParamV>(HugeCount<CjeWParamV>(), "parameters");
    ExpectRefused<CjeWRelationPV>(HugeCount<CjeWRelationPV>(), "relations");

    // An owning list that names one relation twice would delete it twice.
    CjeWRelation relation;
    // This list holds a local object, so it must not own its entries. It serves only to write a
    // record in which the second entry refers to the same relation as the first.
    CjeWRelationPV twice;
    twice.push_back(&relation);
    twice.push_back(&relation);
    VectorArchive out(true);
    twice.Serialize(out);
    VectorArchive in(out.bytes);
    CjeWRelationPV back;
    // Set before reading, because a repeated entry matters only to a list that deletes what it
    // holds.
    back.m_owning = true;
    try {
        back.Serialize(in);
        ADD_FAILURE() << "a relation with two owners was accepted";
    } catch (const ArchiveRaised& raised) {
        EXPECT_EQ(raised.code, CxxArchive::kErrorFormat);
    }
}

} // namespace
