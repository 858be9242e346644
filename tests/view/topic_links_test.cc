// Next, previous, up and the group of a topic over real catalogs: the example's four lists, and
// a text without T items whose menu is headed by the nameless T record at offset 0.

#include "view/topic_links.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/dump_runs.h"

namespace orvcat::view {
namespace {

using dump::ListId;
using testing::ReadFileBytes;
using testing::TempDir;

// "menu WELCOME": a record by its list and its stored name, as the tables write it.
std::string NameOf(const HelpBook& book, RecordRef ref) {
  if (ref.index < 0) return "-";
  return std::string(dump::ListLabel(ref.list)) + " " + RecordOf(book, ref).name;
}

RecordRef Find(const HelpBook& book, ListId list, const std::string& name) {
  const dump::ListView view = dump::ViewList(book.catalog.contents, list);
  for (int i = 0; i < view.count; ++i) {
    if (name == view.records[i].name) return {list, i};
  }
  ADD_FAILURE() << "no " << name << " in " << dump::ListLabel(list);
  return {list, -1};
}

std::string Next(const HelpBook& book, RecordRef ref) {
  RecordRef out{ListId::kMenu, -1};
  return NextTopic(book, ref, out) ? NameOf(book, out) : "-";
}

std::string Previous(const HelpBook& book, RecordRef ref) {
  RecordRef out{ListId::kMenu, -1};
  return PreviousTopic(book, ref, out) ? NameOf(book, out) : "-";
}

std::string Up(const HelpBook& book, RecordRef ref) {
  constexpr const char* kKinds[] = {"group", "menu", "index", "csa"};
  const UpPlace up = UpOf(book, ref);
  return std::string(kKinds[static_cast<int>(up.kind)]) + " " + NameOf(book, up.head);
}

std::string Group(const HelpBook& book, RecordRef ref) {
  std::string names;
  const char* gap = "";
  for (const RecordRef member : GroupOf(book, ref)) {
    names += gap + std::string(RecordOf(book, member).name);
    gap = ", ";
  }
  return names;
}

struct LinkCase {
  ListId list;
  const char* name;
  const char* next;
  const char* previous;
  const char* up;
  const char* group;
};

class TopicLinks : public ::testing::Test {
 protected:
  void Open(const std::string& text) {
    testing::BuildCatalog(dir_, "HELP.TXT", text);
    ASSERT_EQ(OpenHelpBook(dir_.File("HELP.cat").c_str(), dir_.File("HELP.TXT").c_str(), *book_),
              "");
  }
  void Check(const std::vector<LinkCase>& cases) {
    for (const LinkCase& c : cases) {
      const RecordRef ref = Find(*book_, c.list, c.name);
      SCOPED_TRACE(NameOf(*book_, ref));
      EXPECT_EQ(Next(*book_, ref), c.next);
      EXPECT_EQ(Previous(*book_, ref), c.previous);
      EXPECT_EQ(Up(*book_, ref), c.up);
      EXPECT_EQ(Group(*book_, ref), c.group);
    }
  }

  TempDir dir_;
  std::unique_ptr<HelpBook> book_ = std::make_unique<HelpBook>();
};

TEST_F(TopicLinks, ExampleListsReadInTheirOwnOrder) {
  Open(ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT"));
  const char* welcome = "WELCOME, ARRIVALS, BERTHS, FIRST STEPS";
  const char* reports = "REPORTS, DAILY PLAN, WEEKLY PLAN";
  Check({
      // The menu: each T record, then its M records by name; across groups as one order.
      {ListId::kMenu, "WELCOME", "menu ARRIVALS", "-", "menu menu WELCOME", welcome},
      {ListId::kMenu, "BERTHS", "menu FIRST STEPS", "menu ARRIVALS", "group menu WELCOME", welcome},
      {ListId::kMenu, "FIRST STEPS", "menu TIDES", "menu BERTHS", "group menu WELCOME", welcome},
      {ListId::kMenu, "TIDES", "menu HIGH WATER", "menu FIRST STEPS", "menu menu TIDES",
       "TIDES, HIGH WATER, LOW WATER"},
      {ListId::kMenu, "WEEKLY PLAN", "-", "menu DAILY PLAN", "group menu REPORTS", reports},
      // A T record of the T list reads as the menu's record at its offset.
      {ListId::kT, "TIDES", "menu HIGH WATER", "menu FIRST STEPS", "menu menu TIDES",
       "TIDES, HIGH WATER, LOW WATER"},
      {ListId::kT, "REPORTS", "menu DAILY PLAN", "menu LOW WATER", "menu menu REPORTS", reports},
      // The index by name; first and last.
      {ListId::kN, "GLOSSARY", "N list INDEX", "-", "index N list GLOSSARY", ""},
      {ListId::kN, "INDEX", "-", "N list GLOSSARY", "index N list INDEX", ""},
      // The C/S/A list: its one C record is first and last, S and A passed over.
      {ListId::kCsa, "CONTENTS", "-", "-", "csa C/S/A list CONTENTS", ""},
      {ListId::kCsa, "SEE ALSO", "-", "C/S/A list CONTENTS", "csa C/S/A list SEE ALSO", ""},
  });
}

TEST_F(TopicLinks, TextWithoutTItemsAndCsaRecordsWithoutPlace) {
  Open(
      "Before any marker line.\n|M|Beta|\nb\n|M|Alpha|\na\n|C|One|\n1\n|S|Two|\n2\n|A|Three|\n"
      "3\n|C|Four|\n4\n|N|Solo|\ns\n");
  Check({
      // The nameless T record at 0 heads the menu and its group.
      {ListId::kMenu, "", "menu ALPHA", "-", "menu menu ", ", ALPHA, BETA"},
      {ListId::kMenu, "ALPHA", "menu BETA", "menu ", "group menu ", ", ALPHA, BETA"},
      {ListId::kMenu, "BETA", "-", "menu ALPHA", "group menu ", ", ALPHA, BETA"},
      // A C record's neighbours are C records, across the S and A between.
      {ListId::kCsa, "ONE", "C/S/A list FOUR", "-", "csa C/S/A list ONE", ""},
      {ListId::kCsa, "FOUR", "-", "C/S/A list ONE", "csa C/S/A list FOUR", ""},
      {ListId::kCsa, "THREE", "C/S/A list FOUR", "C/S/A list ONE", "csa C/S/A list THREE", ""},
      // A group of one: the index's only record.
      {ListId::kN, "SOLO", "-", "-", "index N list SOLO", ""},
  });
}

// A record whose offset the text no longer holds has no place to step to.
TEST_F(TopicLinks, ARecordPastTheTextsEndIsPassedOver) {
  Open("|T|a|\r\nx\r\n|M|b|\r\ny\r\n|M|c|\r\nz\r\n");
  testing::WriteFileBytes(dir_.File("HELP.TXT"), "|T|a|\r\nx\r\n|M|b|\r\n");
  ASSERT_EQ(OpenHelpBook(dir_.File("HELP.cat").c_str(), dir_.File("HELP.TXT").c_str(), *book_), "");
  const RecordRef c = Find(*book_, ListId::kMenu, "C");
  EXPECT_FALSE(HasPlace(*book_, c));
  EXPECT_EQ(Next(*book_, Find(*book_, ListId::kMenu, "B")), "-");
  EXPECT_EQ(Previous(*book_, c), "menu B");
}

}  // namespace
}  // namespace orvcat::view
