// The Objekt-ID order, the parent rule and the subtree test.
#include "ObjektId.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using layoutor::ObjektId;

namespace {

struct CompareCase {
    const char* id1;
    const char* id2;
    int expected;
};

TEST(ObjektIdTest, CompareObjektIDs)
{
    const CompareCase cases[] = {
        {"1", "1_1", 1},
        {"1_10", "1_2", 2},          // numbers compare as numbers
        {"1_3", "1.2_1", 1},         // a place before every longer place
        {"1.2_1", "1.2_1", 0},
        {"0", "1", -1},
        {"1_0", "1_1", -1},
        {"1.2.1_3", "1.3_1", 1},
        {"1.1_1", "1.2_1", 1},
        {"1.10_1", "1.9_1", 2},
        {"1.2_1", "1_3", 2},
        {"2", "1", 2},
        {"1", "1", 0},
        {"1_1", "2", 2},             // an id without a place comes first
        {"1_3", "1_03", 0},          // the order reads numbers; matching in files does not
        {"NULL", "1", -1},
        {"", "1", -1},
        {"1_1", "_1", -1},
        {"1.3_2", "1.3_2x", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjektId::CompareObjektIDs(c.id1, c.id2), c.expected) << c.id1 << " vs " << c.id2;
}

TEST(ObjektIdTest, ParentRule)
{
    struct Case {
        const char* id;
        bool valid;
        const char* parent;  // empty: the host window
    };
    const Case cases[] = {
        {"1.2.1_3", true, "1.2_1"},
        {"1.2_1", true, "1_2"},
        {"1_2", true, "1"},
        {"1", true, ""},
        {"3.02_1", true, "3_2"},     // the last part as a plain number
        {"0", false, ""},
        {"1_0", false, ""},
        {"NULL", false, ""},
    };
    for (const auto& c : cases) {
        std::string parent = "unchanged";
        EXPECT_EQ(ObjektId::GetParentObjektID(c.id, parent), c.valid) << c.id;
        if (c.valid) {
            EXPECT_EQ(parent, c.parent) << c.id;
        }
    }
}

TEST(ObjektIdTest, SubtreeCompareByParts)
{
    struct Case {
        const char* id;
        const char* ancestor;
        bool inside;
    };
    const Case cases[] = {
        {"1.3_2", "1_3", true},
        {"1.3.1_1", "1_3", true},
        {"1.31_1", "1_3", false},    // never a text prefix
        {"1_3", "1_3", false},       // not itself
        {"1_1", "1", true},
        {"1.3.1_1", "1", true},
        {"1", "1", false},
        {"2_1", "1", false},
        {"1.3.1_2", "1.3_1", true},
        {"1.3.2_1", "1.3_1", false},
        {"1.03_2", "1_3", true},
        {"1.3_2", "0", false},
        {"2.3_1", "1_3", false},     // same n under another board: every place part counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjektId::IsInSubtree(c.id, c.ancestor), c.inside) << c.id << " in " << c.ancestor;
}

TEST(ObjektIdTest, ParentAlwaysSortsBeforeChild)
{
    const char* ids[] = {"1_1", "1_10", "1.3_1", "1.3.1_2", "1.10.1_1", "1.2.1.4_7"};
    for (const char* id : ids) {
        std::string parent;
        ASSERT_TRUE(ObjektId::GetParentObjektID(id, parent));
        EXPECT_EQ(ObjektId::CompareObjektIDs(parent, id), 1) << parent << " before " << id;
    }
}

// The element list was made by selection: the first id left, replaced by every later id that
// comes strictly before it; an invalid id is never replaced nor replaces one.
std::vector<std::size_t> selectionOrder(const std::vector<std::string_view>& ids)
{
    std::vector<std::size_t> left(ids.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = i;
    std::vector<std::size_t> order;
    while (!left.empty()) {
        std::size_t candidate = 0;
        for (std::size_t i = 1; i < left.size(); ++i) {
            if (ObjektId::CompareObjektIDs(ids[left[candidate]], ids[left[i]]) == ObjektId::kSecondBefore)
                candidate = i;
        }
        order.push_back(left[candidate]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(candidate));
    }
    return order;
}

TEST(ObjektIdTest, ElementListOrderIsTheSelectionOrder)
{
    const std::vector<std::vector<std::string_view>> cases = {
        {},
        {"1"},
        {"1_10", "1_2", "1", "2", "1.2_1", "1_1"},
        {"1_2", "1_1", "1_2", "1_1"},
        {"x", "1_2", "1", "", "1_1", "0", "1_1"},
        {"1_3", "bad", "1_1", "1_2", "_1", "1.1_1"},
        {"2_1", "1_1", "1_0", "1.1.1_1", "1.1_2", "2", "1.1_1", "1_1", "3"},
    };
    for (const auto& ids : cases)
        EXPECT_EQ(ObjektId::ElementListOrder(ids), selectionOrder(ids)) << ids.size() << " ids";
}

} // namespace
