#include "core/CxxArchive.h"
#include "core/CxxArchiveMFC.h"
#include "core/CxxTString.h"
#include "platform/system/CArchive.h"
#include "platform/system/CFile.h"
#include "platform/base/Exceptions.h"
#include "platform/system/Utf.h"
#include "tests/common/TestSupport.h"
#include "tests/core/VectorArchive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A small graph of persistent test classes: a node that points to another object, a
// derived node reached through a second base (so the pointer must be adjusted), and an
// unrelated class.
struct Node {
    Node() { ++made; }
    virtual ~Node() { delete child; }
    static inline int made = 0;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    std::int32_t value = 0;
    Node* child = nullptr;
};

struct Extra {
    virtual ~Extra() = default;
    double weight = 1.5;
};

struct Derived : Extra, Node {
    void Serialize(CxxArchive& ar) override {
        Node::Serialize(ar);
        if (ar.IsStoring())
            ar.WriteDouble(weight);
        else
            weight = ar.ReadDouble();
    }
};

struct Other {
    virtual ~Other() = default;
    void Serialize(CxxArchive& ar) { ar.SerializeClass(Creator()); }
    static CxxDynamic& Creator();
};

// A pair of pointers, possibly to the same object: owns nothing.
struct Pair {
    virtual ~Pair() = default;
    void Serialize(CxxArchive& ar) {
        ar.SerializeClass(Creator());
        if (ar.IsStoring()) {
            ArchiveWriteObjectPtr(ar, a);
            ArchiveWriteObjectPtr(ar, b);
        } else {
            ArchiveReadObjectPtr(ar, a);
            ArchiveReadObjectPtr(ar, b);
        }
    }
    static CxxDynamic& Creator();
    Node* a = nullptr;
    Node* b = nullptr;
};

// Versioned class: reads version 1 (no extra field) and 2.
struct Versioned {
    virtual ~Versioned() = default;
    void Serialize(CxxArchive& ar) {
        int v = ar.SerializeClass(Creator());
        if (ar.IsStoring()) {
            ar.WriteInt32(a);
            ar.WriteInt32(b);
        } else {
            a = ar.ReadInt32();
            b = v >= 2 ? ar.ReadInt32() : -1;
        }
    }
    static CxxDynamic& Creator();
    std::int32_t a = 0, b = 0;
};

CxxDynamic& Node::Creator() {
    static CxxDynamicCreator<Node> c("TestNode", 1, 1);
    return c;
}
CxxDynamic& DerivedCreator() {
    static CxxDynamicCreator<Derived> c("TestDerived", 1, 1);
    return c;
}
CxxDynamic& Other::Creator() {
    static CxxDynamicCreator<Other> c("TestOther", 1, 1);
    return c;
}
CxxDynamic& Pair::Creator() {
    static CxxDynamicCreator<Pair> c("TestPair", 1, 1);
    return c;
}
CxxDynamic& Versioned::Creator() {
    static CxxDynamicCreator<Versioned> c("TestVersioned", 2, 2);
    return c;
}

void Node::Serialize(CxxArchive& ar) {
    ar.SerializeClass(Creator());
    if (ar.IsStoring()) {
        ar.WriteInt32(value);
        ArchiveWriteObjectPtr(ar, child);
    } else {
        value = ar.ReadInt32();
        ArchiveReadObjectPtr(ar, child);
    }
}

struct RegisterTestClasses {
    RegisterTestClasses() {
        Node::Creator();
        DerivedCreator();
        Other::Creator();
        Pair::Creator();
        Versioned::Creator();
    }
} const g_register;

std::vector<unsigned char> Bytes(std::initializer_list<int> list) {
    std::vector<unsigned char> v;
    for (int b : list)
        v.push_back(static_cast<unsigned char>(b));
    return v;
}

// Class header bytes as the format writes them.
std::vector<unsigned char> Header(int version, const std::string& name) {
    std::vector<unsigned char> v{static_cast<unsigned char>(version),
                                 static_cast<unsigned char>(version >> 8),
                                 static_cast<unsigned char>(name.size()), 0};
    for (char c : name)
        v.push_back(static_cast<unsigned char>(c));
    return v;
}

std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(CxxArchive, SameObjectTwiceIsOneRecordAndAReference) {
    Node shared;
    shared.value = 7;
    Pair pair;
    pair.a = &shared;
    pair.b = &shared;
    VectorArchive out(true);
    ArchiveWriteObjectPtr(out, &pair);
    // Pair: new class (index 1), object 2; its class header is not repeated by
    // SerializeClass. Node: new class 3, object 4, value, null child; then reference 4.
    auto expected = Bytes({0xFF, 0xFF}) + Header(1, "TestPair") + Bytes({0xFF, 0xFF}) +
                    Header(1, "TestNode") + Bytes({7, 0, 0, 0, 0, 0}) + Bytes({4, 0});
    EXPECT_EQ(out.bytes, expected);

    VectorArchive in(out.bytes);
    Pair* back = nullptr;
    ArchiveReadObjectPtr(in, back);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->a, back->b);
    ASSERT_NE(back->a, nullptr);
    EXPECT_EQ(back->a->value, 7);
    delete back->a;
    delete back;
}

TEST(CxxArchive, SecondObjectOfAClassUsesAClassReference) {
    Node a, b;
    VectorArchive out(true);
    ArchiveWriteObjectPtr(out, &a);
    ArchiveWriteObjectPtr(out, &b);
    auto expected = Bytes({0xFF, 0xFF}) + Header(1, "TestNode") + Bytes({0, 0, 0, 0, 0, 0}) +
                    Bytes({0x01, 0x80}) + Bytes({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(out.bytes, expected);
    Node* n = nullptr;
    ArchiveWriteObjectPtr(out, n);
    EXPECT_EQ(out.bytes.back(), 0);
    EXPECT_EQ(out.bytes[out.bytes.size() - 2], 0);
}

TEST(CxxArchive, IndexesPast32766UseTheEscape) {
    // 32766 registered objects take indexes 1..32766, so the class gets 32767 and every
    // reference to it needs the escape.
    std::vector<int> filler(32766);
    Node first, second;
    VectorArchive out(true);
    for (auto& f : filler)
        ASSERT_TRUE(out.RegisterObject(&f));
    ArchiveWriteObjectPtr(out, &first); // class 32767, object 32768
    std::size_t mark = out.bytes.size();
    ArchiveWriteObjectPtr(out, &second); // class reference to 32767
    EXPECT_EQ(std::vector<unsigned char>(out.bytes.begin() + mark, out.bytes.begin() + mark + 6),
              Bytes({0xFF, 0x7F, 0xFF, 0x7F, 0x00, 0x80}));
    std::size_t mark2 = out.bytes.size();
    ArchiveWriteObjectPtr(out, &first); // object reference to 32768
    EXPECT_EQ(std::vector<unsigned char>(out.bytes.begin() + mark2, out.bytes.end()),
              Bytes({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00}));

    VectorArchive in(out.bytes);
    std::vector<int> loaded(32766);
    for (auto& f : loaded)
        ASSERT_TRUE(in.RegisterObject(&f));
    Node *a = nullptr, *b = nullptr, *c = nullptr;
    ArchiveReadObjectPtr(in, a);
    ArchiveReadObjectPtr(in, b);
    ArchiveReadObjectPtr(in, c);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, c);
    delete a;
    delete b;
}

TEST(CxxArchive, PointersMustBeOfTheirDeclaredClass) {
    Derived d;
    d.value = 3;
    d.weight = 2.5;
    Other o;
    VectorArchive out(true);
    ArchiveWriteObjectPtr<Node>(out, &d);
    ArchiveWriteObjectPtr(out, &o);

    VectorArchive in(out.bytes);
    Node* n = nullptr;
    ArchiveReadObjectPtr(in, n); // a subclass through a second base: accepted and adjusted
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->value, 3);
    ASSERT_NE(dynamic_cast<Derived*>(n), nullptr);
    EXPECT_EQ(dynamic_cast<Derived*>(n)->weight, 2.5);
    delete n;

    Node* wrong = reinterpret_cast<Node*>(0x1);
    try {
        ArchiveReadObjectPtr(in, wrong);
        ADD_FAILURE() << "an object of another class was accepted";
    } catch (const ArchiveRaised& e) {
        EXPECT_EQ(e.code, CxxArchive::kErrorBadClass);
    }
    EXPECT_EQ(wrong, nullptr);
}

// A part that may find an older part's record in its place looks before it reads.
TEST(CxxArchive, TheNextRecordsClassIsSeenWithoutReadingIt) {
    const auto bytes = Header(1, "TestNode") + Bytes({7, 0, 0, 0}) + Bytes({2, 0});
    VectorArchive in(bytes);
    EXPECT_TRUE(in.NextIsClass(Node::Creator()));
    EXPECT_FALSE(in.NextIsClass(Other::Creator()));
    EXPECT_EQ(in.SerializeClass(Node::Creator()), 1);
    EXPECT_EQ(in.ReadInt32(), 7);
    // Read once, the class's later headers are empty: whatever follows is its record.
    EXPECT_TRUE(in.NextIsClass(Node::Creator()));
    EXPECT_FALSE(in.NextIsClass(Pair::Creator()));
    EXPECT_EQ(in.ReadUInt16(), 2);
    EXPECT_FALSE(in.NextIsClass(Pair::Creator())); // nothing left
}

TEST(CxxArchive, AnotherClassIsRefusedOnItsHeader) {
    // Node objects read through an Other pointer, named by a new class header and by a
    // reference to a class read before; their data is cut short, so reading any of it
    // would end in a format error rather than the bad class.
    const auto firstNode = Bytes({0xFF, 0xFF}) + Header(1, "TestNode") + Bytes({7, 0, 0, 0, 0, 0});
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        int objectsBefore; // well-formed Nodes read through Node pointers first
    } cases[] = {
        {"new class", Bytes({0xFF, 0xFF}) + Header(1, "TestNode") + Bytes({7}), 0},
        {"class reference", firstNode + Bytes({0x01, 0x80, 7}), 1},
    };
    for (const auto& c : cases) {
        VectorArchive in(c.bytes);
        for (int i = 0; i < c.objectsBefore; ++i) {
            Node* n = nullptr;
            ArchiveReadObjectPtr(in, n);
            delete n;
        }
        const int madeBefore = Node::made;
        Other* o = nullptr;
        try {
            ArchiveReadObjectPtr(in, o);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const ArchiveRaised& e) {
            EXPECT_EQ(e.code, CxxArchive::kErrorBadClass) << c.what;
        }
        EXPECT_EQ(Node::made, madeBefore) << c.what << ": an object of the refused class was made";
        EXPECT_EQ(o, nullptr);
    }
}

TEST(CxxArchive, ReferencesAndTagErrors) {
    struct Case {
        std::vector<unsigned char> bytes;
        bool ok;
        int error;
    } cases[] = {
        {Bytes({0, 0}), true, 0},                            // null
        {Bytes({5, 0}), false, CxxArchive::kErrorBadObject}, // object past the table
        {Bytes({0x00, 0x80}), false, CxxArchive::kErrorBadClassRef},
        {Bytes({0x05, 0x80}), false, CxxArchive::kErrorBadClassRef},
        {Bytes({0xFF, 0xFF}) + Header(1, "NoSuchClass"), false, CxxArchive::kErrorBadClass},
        {Bytes({0xFF}), false, CxxArchive::kErrorFormat},
        {Bytes({0xFF, 0xFF, 1, 0}), false, CxxArchive::kErrorFormat},
        // A class entry referred to as an object.
        {Bytes({0xFF, 0xFF}) + Header(1, "TestOther") + Bytes({1, 0}), false, CxxArchive::kErrorNotObject},
    };
    for (auto& c : cases) {
        VectorArchive in(c.bytes);
        void* p = nullptr;
        CxxReadObjectInfo info;
        bool ok = in.TryReadObject(p, &info);
        if (ok && p) { // the first object of the last case reads fine
            info.creator->Destroy(p);
            ok = in.TryReadObject(p, &info);
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(in.GetError(), c.error);
    }
    // Reading through a pointer helper turns the failure into a raised error.
    VectorArchive in(Bytes({0xFF, 0xFF}) + Header(1, "NoSuchClass"));
    Node* n = nullptr;
    EXPECT_THROW(ArchiveReadObjectPtr(in, n), ArchiveRaised);
}

// An object the archive cannot store fails the archive where it is met, so no stream is
// ever finished without it; only the Try form gives the failure back to its caller.
TEST(CxxArchive, AnObjectThatCannotBeWrittenFailsTheArchive) {
    struct Unregistered {
        int value = 3;
    } object;
    {
        VectorArchive out(true);
        out.WriteInt32(7);
        EXPECT_FALSE(out.TryWriteObject(&object, typeid(object).name()));
        EXPECT_EQ(out.GetError(), CxxArchive::kErrorBadClass);
    }
    {
        VectorArchive out(true);
        try {
            ArchiveWriteObjectPtr(out, &object);
            ADD_FAILURE() << "the write went on without the object";
        } catch (const ArchiveRaised& e) {
            EXPECT_EQ(e.code, CxxArchive::kErrorBadClass);
        }
    }
    VectorArchive in(Bytes({0xFF, 0xFF}) + Header(1, "NoSuchClass"));
    void* p = nullptr;
    EXPECT_THROW(in.ReadObject(p), ArchiveRaised);
    EXPECT_EQ(p, nullptr);
}

TEST(CxxArchive, StoredVersionsAreChecked) {
    struct Case {
        int version;
        bool ok;
        std::int32_t b;
    } cases[] = {{2, true, 5}, {3, false, 0}, {1, false, 0}};
    for (const auto& c : cases) {
        auto bytes = Header(c.version, "TestVersioned") + Bytes({4, 0, 0, 0, 5, 0, 0, 0});
        VectorArchive in(bytes);
        Versioned v;
        try {
            v.Serialize(in);
            EXPECT_TRUE(c.ok) << c.version;
            EXPECT_EQ(v.a, 4);
            EXPECT_EQ(v.b, c.b);
        } catch (const ArchiveRaised& e) {
            EXPECT_FALSE(c.ok) << c.version;
            EXPECT_EQ(e.code, CxxArchive::kErrorSchema);
        }
    }
    VectorArchive unknown(Header(1, "Nobody") + Bytes({0, 0, 0, 0}));
    Versioned v;
    try {
        v.Serialize(unknown);
        ADD_FAILURE();
    } catch (const ArchiveRaised& e) {
        EXPECT_EQ(e.code, CxxArchive::kErrorBadClass);
    }
}

TEST(CxxArchive, SeekToClassFindsAHeaderAtAnyOffset) {
    for (std::size_t junk : {0u, 1u, 3u, 50u}) {
        std::vector<unsigned char> bytes(junk, 0xAB);
        bytes = bytes + Header(2, "TestVersioned") + Bytes({9, 0, 0, 0, 8, 0, 0, 0});
        VectorArchive in(bytes);
        ASSERT_TRUE(in.SeekToClass("TestVersioned")) << junk;
        Versioned v;
        v.Serialize(in); // the header was taken by the seek
        EXPECT_EQ(v.a, 9);
        EXPECT_EQ(v.b, 8);
        // A class already read cannot be sought again.
        EXPECT_FALSE(in.SeekToClass("TestVersioned"));
        EXPECT_EQ(in.GetError(), CxxArchive::kErrorBadClass);
    }
    VectorArchive none(Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
    EXPECT_FALSE(none.SeekToClass("TestVersioned"));
    EXPECT_EQ(none.GetError(), CxxArchive::kErrorBadClass);
    VectorArchive empty(std::vector<unsigned char>{});
    EXPECT_FALSE(empty.SeekToClass("TestVersioned"));
}

TEST(CxxArchive, DeepNestingFailsInsteadOfOverflowingTheStack) {
    // A chain of nodes each holding the next, deeper than any document.
    auto chain = [](int depth) {
        VectorArchive out(true);
        Node* head = new Node;
        Node* tail = head;
        for (int i = 1; i < depth; ++i) {
            tail->child = new Node;
            tail = tail->child;
        }
        ArchiveWriteObjectPtr(out, head);
        // Free iteratively: the destructor chain would recurse as deep as the data.
        while (head) {
            Node* next = head->child;
            head->child = nullptr;
            delete head;
            head = next;
        }
        return out.bytes;
    };
    {
        VectorArchive in(chain(100));
        Node* n = nullptr;
        ArchiveReadObjectPtr(in, n);
        ASSERT_NE(n, nullptr);
        delete n;
    }
    VectorArchive in(chain(CxxArchive::kMaxDepth + 10));
    Node* n = nullptr;
    try {
        ArchiveReadObjectPtr(in, n);
        ADD_FAILURE() << "nesting past the limit was accepted";
    } catch (const ArchiveRaised& e) {
        EXPECT_EQ(e.code, CxxArchive::kErrorTooDeep);
    }
    EXPECT_EQ(n, nullptr);
}

TEST(CxxArchive, ByteSwapFlagReversesTypedValuesOnly) {
    VectorArchive out(true);
    out.m_swapBytes = true;
    out.WriteInt32(0x01020304);
    out.WriteUInt16(0x0506);
    out.WriteByte(7);
    CxxTString(u"A").Write(out);
    EXPECT_EQ(out.bytes, Bytes({1, 2, 3, 4, 5, 6, 7, 0xFF, 0xFF, 0xFE, 0x01, 0x41, 0x00}));
    VectorArchive in(out.bytes);
    in.m_swapBytes = true;
    EXPECT_EQ(in.ReadInt32(), 0x01020304);
    EXPECT_EQ(in.ReadUInt16(), 0x0506);
}

TEST(CxxArchive, BaseArchiveMovesNothingAndNeverRaises) {
    CxxArchive ar;
    ar.WriteInt32(5);
    EXPECT_EQ(ar.ReadInt32(), 0);
    char buf[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(ar.ReadChars(buf, 3));
    EXPECT_EQ(buf[3], 0);
}

TEST(CxxDynamic, ClassTableAndRegistry) {
    std::size_t count = 0;
    CxxClassTable(count);
    EXPECT_EQ(count, 238u);
    const CxxClassVersion* doc = CxxFindClassVersion("CjeDoc");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->current, 14);
    EXPECT_EQ(doc->lowest, 6);
    EXPECT_EQ(CxxFindClassVersion("cjedoc"), nullptr);
    const CxxClassVersion* order = CxxFindClassVersion("CjeOrder");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->lowest, 2);

    CxxDynamic* c = CxxDynamic::FindByClassName("CxxTStringVector");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCurrentVersion(), 1);
    void* made = c->Create();
    EXPECT_EQ(CxxDynamic::FindByTypeName(typeid(*static_cast<CxxTStringVector*>(made)).name()), c);
    c->Destroy(made);
    EXPECT_EQ(CxxDynamic::FindByClassName("cxxtstringvector"), nullptr);

    // Every registered class is one of the format's, with the format's versions.
    for (CxxDynamic* d = CxxDynamic::First(); d; d = d->Next()) {
        if (std::strncmp(d->GetClassName(), "Test", 4) == 0)
            continue;
        const CxxClassVersion* v = CxxFindClassVersion(d->GetClassName());
        ASSERT_NE(v, nullptr) << d->GetClassName();
        EXPECT_EQ(v->current, d->GetCurrentVersion());
        EXPECT_EQ(v->lowest, d->GetLowestVersion());
    }
}

TEST(CxxDynamic, DestroyedCreatorsAreForgotten) {
    struct Temp {
        void Serialize(CxxArchive&) {}
    };
    {
        CxxDynamicCreator<Temp> temp("TestTemporary", 1, 1);
        EXPECT_EQ(CxxDynamic::FindByClassName("TestTemporary"), &temp);
    }
    EXPECT_EQ(CxxDynamic::FindByClassName("TestTemporary"), nullptr);

    // A creator that never linked itself leaves the registry alone when it goes.
    struct Unlinked : CxxDynamic {
        const char* GetClassName() const override { return "TestNode"; }
        const char* GetTypeName() const override { return "x"; }
        int GetCurrentVersion() const override { return 1; }
        int GetLowestVersion() const override { return 1; }
        bool AcceptsOtherVersions() const override { return true; }
        void* Create() const override { return nullptr; }
        void Serialize(CxxArchive&, void*) const override {}
        void Destroy(void*) const override {}
        void ThrowTyped(void*) const override { throw 0; }
    };
    { Unlinked u; }
    EXPECT_EQ(CxxDynamic::FindByClassName("TestNode"), &Node::Creator());
}

// --- the archive over the framework's file archive ---------------------------------------

namespace {

std::u16string U16(const std::string& s) {
    return Utf8ToUtf16(s);
}

template <class F>
void StoreFile(const std::string& path, F write) {
    CFile file(U16(path), CFile::modeCreate | CFile::modeWrite);
    CArchive car(&file, CArchive::store);
    CxxArchiveMFC ar(car);
    write(ar);
    car.Close();
}

} // namespace

TEST(CxxArchiveMFC, RoundTripThroughAFile) {
    TempDir dir;
    std::string path = dir.file("doc.bin");
    Node n;
    n.value = 12;
    n.child = new Node;
    n.child->value = 13;
    StoreFile(path, [&](CxxArchive& ar) {
        ar.WriteDouble(2.5);
        ArchiveWriteObjectPtr(ar, &n);
        CxxTString(u"\u00B0C").Write(ar);
    });
    CFile file(U16(path), CFile::modeRead);
    CArchive car(&file, CArchive::load);
    CxxArchiveMFC ar(car);
    EXPECT_FALSE(ar.IsStoring());
    EXPECT_EQ(ar.ReadDouble(), 2.5);
    Node* back = nullptr;
    ArchiveReadObjectPtr(ar, back);
    ASSERT_TRUE(back && back->child);
    EXPECT_EQ(back->child->value, 13);
    delete back;
    CxxTString s;
    s.Read(ar);
    EXPECT_EQ(s, u"\u00B0C");
}

TEST(CxxArchiveMFC, ErrorsBecomeTheFrameworkExceptions) {
    TempDir dir;
    // Cut in the middle of a number: the file exception names the file.
    std::string cut = dir.file("cut.jsm");
    WriteBytes(cut, {1, 2});
    {
        CFile file(U16(cut), CFile::modeRead);
        CArchive car(&file, CArchive::load);
        CxxArchiveMFC ar(car);
        try {
            ar.ReadInt32();
            ADD_FAILURE();
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::genericException);
            EXPECT_EQ(e.m_lOsError, -1);
            EXPECT_EQ(e.m_strFileName, U16(cut));
        }
    }
    struct Case {
        std::vector<unsigned char> bytes;
        bool byValue; // read as an object embedded by value, else through a pointer
        int cause;
    } cases[] = {
        {Bytes({0xFF, 0xFF}) + Header(1, "NoSuchClass"), false, CArchiveException::badClass},
        {Header(3, "TestVersioned") + Bytes({0, 0, 0, 0, 0, 0, 0, 0}), true, CArchiveException::badSchema},
        {Bytes({9, 0}), false, CArchiveException::badIndex},
    };
    for (const auto& c : cases) {
        std::string path = dir.file("bad.jsm");
        WriteBytes(path, c.bytes);
        CFile file(U16(path), CFile::modeRead);
        CArchive car(&file, CArchive::load);
        CxxArchiveMFC ar(car);
        try {
            if (c.byValue) {
                Versioned v;
                v.Serialize(ar);
            } else {
                Node* n = nullptr;
                ArchiveReadObjectPtr(ar, n);
            }
            ADD_FAILURE();
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
            EXPECT_EQ(e.m_strFileName, U16(path));
        }
    }
}

TEST(CxxArchiveMFC, ContainerCountsAreCheckedAgainstTheFileLength) {
    TempDir dir;
    std::string path = dir.file("v.bin");
    StoreFile(path, [](CxxArchive& ar) {
        ar.SerializeClass(CxxTStringVector::Creator());
        ar.WriteUInt32(8);
        ar.WriteUInt32(0x40000000);
        ar.WriteUInt32(0x40000000); // a billion strings claimed, none there
    });
    CFile file(U16(path), CFile::modeRead);
    CArchive car(&file, CArchive::load);
    CxxArchiveMFC ar(car);
    CxxTStringVector v;
    EXPECT_THROW(v.Serialize(ar), CFileException);
}

TEST(CxxArchive, NumberArraysAreTheBytesOfTheirValues) {
    const std::vector<double> doubles = {1.5, -0.0, 1e-310, 3e300};
    const std::vector<std::int32_t> ints = {1, -2, 0x12345678, INT32_MIN};
    const std::vector<std::uint16_t> shorts = {1, 0xFFFE, 0x1234};
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap ? "swapped" : "in order");
        VectorArchive one(true), whole(true);
        one.m_swapBytes = whole.m_swapBytes = swap;
        for (double v : doubles)
            one.WriteDouble(v);
        for (std::int32_t v : ints)
            one.WriteInt32(v);
        for (std::uint16_t v : shorts)
            one.WriteUInt16(v);
        whole.WriteArray(doubles.data(), doubles.size());
        whole.WriteArray(ints.data(), ints.size());
        whole.WriteArray(shorts.data(), shorts.size());
        EXPECT_EQ(whole.bytes, one.bytes);

        VectorArchive in(whole.bytes);
        in.m_swapBytes = swap;
        std::vector<double> d(doubles.size());
        std::vector<std::int32_t> i(ints.size());
        std::vector<std::uint16_t> s(shorts.size());
        in.ReadArray(d.data(), d.size());
        in.ReadArray(i.data(), i.size());
        in.ReadArray(s.data(), s.size());
        EXPECT_EQ(std::memcmp(d.data(), doubles.data(), d.size() * 8), 0);
        EXPECT_EQ(i, ints);
        EXPECT_EQ(s, shorts);
        EXPECT_THROW(in.ReadArray(d.data(), 1), ArchiveRaised);
    }
    // Long arrays go out in pieces when swapped; the pieces join up.
    std::vector<std::int32_t> many(5000);
    for (std::size_t k = 0; k < many.size(); ++k)
        many[k] = static_cast<std::int32_t>(k * 2654435761u);
    VectorArchive out(true);
    out.m_swapBytes = true;
    out.WriteArray(many.data(), many.size());
    VectorArchive in(out.bytes);
    in.m_swapBytes = true;
    for (std::int32_t v : many)
        ASSERT_EQ(in.ReadInt32(), v);
}

TEST(CxxArchiveMFC, LongDocumentsReadBackAcrossTheReadAhead) {
    TempDir dir;
    std::string path = dir.file("long.bin");
    // Texts and numbers longer than the read-ahead and the write buffer, and an 8-bit text
    // that widens as Latin-1.
    CxxTString longText;
    for (int k = 0; k < 70000; ++k)
        longText.push_back(static_cast<char16_t>(u'A' + k % 26 + (k % 7 == 0 ? 0x400 : 0)));
    const std::string latin = "caf\xE9 \xB0"
                              "C";
    std::vector<double> series(30000);
    for (std::size_t k = 0; k < series.size(); ++k)
        series[k] = static_cast<double>(k) / 7.0;
    StoreFile(path, [&](CxxArchive& ar) {
        ar.WriteInt32(7);
        longText.Write(ar);
        ar.WriteStringLength(static_cast<std::uint32_t>(latin.size()), false);
        ar.WriteOrFail(latin.data(), 1, latin.size());
        ar.WriteArray(series.data(), series.size());
        for (double v : series)
            ar.WriteDouble(v);
        CxxTString(u"end").Write(ar);
    });
    const std::uint64_t length = 4 + (10 + 70000 * 2) + (1 + latin.size()) + 2 * 30000 * 8 + (4 + 6);

    CFile file(U16(path), CFile::modeRead);
    CArchive car(&file, CArchive::load);
    CxxArchiveMFC ar(car);
    EXPECT_EQ(ar.BytesLeft(), length);
    EXPECT_EQ(ar.ReadInt32(), 7);
    CxxTString text;
    text.Read(ar);
    EXPECT_EQ(text, longText);
    text.Read(ar);
    EXPECT_EQ(text, u"caf\u00E9 \u00B0C");
    std::vector<double> back(series.size());
    ar.ReadArray(back.data(), back.size());
    EXPECT_EQ(back, series);
    // What is left is known exactly after the buffered and the direct reads.
    EXPECT_EQ(ar.BytesLeft(), 30000 * 8 + 10u);
    ar.CheckCount(30000, 8);
    EXPECT_THROW(ar.CheckCount(30002, 8), CFileException);
    for (double v : series)
        ASSERT_EQ(ar.ReadDouble(), v);
    // A length that claims more than is left is refused before anything is read.
    EXPECT_EQ(ar.ReadByte(), 0xFF);
    EXPECT_EQ(ar.ReadUInt16(), 0xFFFE);
    EXPECT_EQ(ar.ReadByte(), 3);
    EXPECT_EQ(ar.BytesLeft(), 6u);
    EXPECT_EQ(ar.ReadUInt16(), u'e');
    EXPECT_EQ(ar.ReadUInt16(), u'n');
    EXPECT_EQ(ar.ReadUInt16(), u'd');
    EXPECT_EQ(ar.BytesLeft(), 0u);
}

TEST(CxxArchiveMFC, AStringLongerThanTheFileIsRefused) {
    TempDir dir;
    std::string path = dir.file("short.bin");
    StoreFile(path, [](CxxArchive& ar) {
        ar.WriteStringLength(100000, true);
        std::vector<unsigned char> some(150000, 'x');
        ar.WriteOrFail(some.data(), 1, some.size());
    });
    CFile file(U16(path), CFile::modeRead);
    CArchive car(&file, CArchive::load);
    CxxArchiveMFC ar(car);
    CxxTString s(u"kept");
    EXPECT_THROW(s.Read(ar), CFileException);
}

TEST(CxxArchiveMFC, ReadsThroughTheFrameworkArchiveStayInStep) {
    TempDir dir;
    std::string path = dir.file("mixed.bin");
    StoreFile(path, [](CxxArchive& ar) {
        for (std::int32_t k = 0; k < 40000; ++k)
            ar.WriteInt32(k);
    });
    // A document reader may take some bytes itself and hand the rest to the object
    // archive; both move one position, also across refills of the read-ahead.
    CFile file(U16(path), CFile::modeRead);
    CArchive car(&file, CArchive::load);
    CxxArchiveMFC ar(car);
    std::int32_t expected = 0;
    while (expected < 40000) {
        std::int32_t direct = -1;
        ASSERT_EQ(car.Read(&direct, 4), 4u);
        ASSERT_EQ(direct, expected++);
        for (int k = 0; k < 6 && expected < 40000; ++k)
            ASSERT_EQ(ar.ReadInt32(), expected++);
    }
    EXPECT_EQ(ar.BytesLeft(), 0u);
    EXPECT_THROW(ar.ReadInt32(), CFileException);
}

namespace cxx_archive_budget_test {

// A loading archive that says it holds `held` bytes, whatever has been read.
class HeldArchive : public VectorArchive {
public:
    explicit HeldArchive(std::uint64_t held) : VectorArchive(std::vector<unsigned char>{0, 0}), held(held) {}
    std::uint64_t BytesLeft() const override { return held; }
    std::uint64_t held;
};

constexpr std::uint64_t kBase = CxxArchive::kUnbackedBudgetBase;
constexpr std::uint64_t kPerByte = CxxArchive::kUnbackedBudgetPerByte;

// Entries that cost the file no bytes are paid for from one budget for the whole read: a
// fixed part and a part for each byte the archive held when the read began. Claims that
// each look modest add up, and a claim the budget cannot cover is refused as damage.
TEST(CxxArchive, MemoryWithoutBytesBehindItComesFromOneBudgetForTheWholeRead) {
    struct Claim {
        std::uint64_t count;
        std::uint64_t memoryEach;
    };
    const struct Case {
        const char* what;
        std::uint64_t held;
        std::vector<Claim> claims;
        int refused; // the claim refused, or -1
    } cases[] = {
        {"the fixed part, whole", 0, {{kBase / 8, 8}}, -1},
        {"a byte more than the fixed part", 0, {{kBase / 8, 8}, {1, 1}}, 1},
        {"claims that each pass add up", 31, {{kBase / 32, 8}, {kBase / 32, 16}, {kBase / 16, 8}}, 2},
        {"a larger archive affords more", 1u << 20, {{(kBase + (1u << 20) * kPerByte) / 8, 8}}, -1},
        {"but one claim never more than kMaxEmptyEntries",
         1ull << 40,
         {{CxxArchive::kMaxEmptyEntries + 1, 1}},
         0},
        {"the empty entries CheckCount takes", 0, {{kBase / CxxArchive::kEmptyEntryMemory + 1, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldArchive ar(c.held);
        int refused = -1;
        for (std::size_t i = 0; i < c.claims.size() && refused < 0; ++i) {
            try {
                if (c.claims[i].memoryEach == 0)
                    ar.CheckCount(c.claims[i].count, 0);
                else
                    ar.ClaimUnbacked(c.claims[i].count, c.claims[i].memoryEach);
            } catch (const ArchiveRaised& e) {
                EXPECT_EQ(e.code, CxxArchive::kErrorFormat);
                refused = static_cast<int>(i);
            }
        }
        EXPECT_EQ(refused, c.refused);
    }

    // The budget is set as the read begins: the bytes it goes on to read still count.
    HeldArchive read(1u << 20);
    void* object = nullptr;
    read.ReadObject(object); // a null reference
    read.held = 0;
    EXPECT_NO_THROW(read.ClaimUnbacked((1u << 20) * kPerByte / 8, 8));

    // A hint the budget cannot spare is declined without failing the read or taking any.
    HeldArchive hinted(0);
    EXPECT_FALSE(hinted.TryClaimUnbacked(kBase + 1));
    EXPECT_TRUE(hinted.TryClaimUnbacked(kBase));
    EXPECT_FALSE(hinted.TryClaimUnbacked(1));
    EXPECT_EQ(hinted.GetError(), CxxArchive::kErrorNone);

    // Writing claims nothing.
    VectorArchive out(true);
    EXPECT_NO_THROW(out.ClaimUnbacked(CxxArchive::kMaxEmptyEntries, 1u << 20));
}

} // namespace cxx_archive_budget_test
