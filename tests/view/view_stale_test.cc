// A catalog whose text changed since it was built: the listing counts the records that lead
// elsewhere, --topic still follows them and says so, and the check agrees.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/view_runs.h"

namespace orvcat::testing {
namespace {

std::string Example() {
  return ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT");
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

// A name as a marker line stores it.
std::string StoredNameOf(std::string name) {
  for (char& ch : name) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return name;
}

struct StaleCase {
  std::string what;
  std::string edited;
  int elsewhere;      // records that lead elsewhere after the edit
  std::string topic;  // a topic looked up after the edit
  bool topicStale;    // whether that topic's record leads elsewhere
};

std::vector<StaleCase> StaleCases() {
  const std::string text = Example();
  return {
      {"unchanged", text, 0, "berths", false},
      {"same length edit in a topic", Replace(text, "a depth", "a DEPTH"), 0, "berths", false},
      // All 10 menu records, 2 N, 1 C and 3 T records carry an offset.
      {"a line in front moves every record", "Preface.\r\n" + text, 16, "welcome", true},
      // WELCOME and FIRST STEPS, in front of the removed line, stay where they lead.
      {"removed marker line", Replace(text, "|M|Berths|\r\n", ""), 13, "welcome", false},
      {"renamed marker line", Replace(text, "|M|Berths|", "|M|Cranes|"), 1, "berths", true},
      {"kind changed", Replace(text, "|N|Index|", "|C|Index|"), 1, "index", true},
      {"text cut before the last topic", text.substr(0, text.find("|T|Reports|")), 4, "reports",
       true},
  };
}

class ViewStale : public ::testing::TestWithParam<StaleCase> {};

TEST_P(ViewStale, CountsAndFollowsTheRecordsThatLeadElsewhere) {
  const StaleCase& c = GetParam();
  TempDir dir;
  const std::string original = Example();
  BuildCatalog(dir, "HELP.TXT", original);
  WriteFileBytes(dir.File("HELP.TXT"), c.edited);

  const BinaryRun listing = RunView(dir, {"HELP.TXT"});
  EXPECT_EQ(listing.status, 0);
  const std::string notice = c.elsewhere == 0
                                 ? ""
                                 : std::to_string(c.elsewhere) +
                                       (c.elsewhere == 1 ? " record leads" : " records lead") +
                                       " elsewhere: build the catalog again with orvcat\n";
  EXPECT_EQ(listing.out.substr(listing.out.find('\n') + 1, notice.size()), notice) << listing.out;
  if (c.elsewhere == 0) {
    EXPECT_EQ(listing.out.find("elsewhere"), std::string::npos);
  }

  // The topic is the edited text from the offset the catalog holds, as a reader of the shipped
  // help would see it.
  // One past the end of the text that was cut, no topic is printed: the record is named.
  const BinaryRun topic = RunView(dir, {"--topic", c.topic, "HELP.TXT"});
  const BinaryRun dump = RunDump(dir, {"--json", "HELP.cat"});
  const size_t record = dump.out.find("\"name\": \"" + StoredNameOf(c.topic) + "\"");
  ASSERT_NE(record, std::string::npos);
  const int64_t offset = std::stoll(dump.out.substr(dump.out.find("\"offset\": ", record) + 10));
  const bool beyond = offset > static_cast<int64_t>(c.edited.size());
  EXPECT_EQ(topic.status, beyond ? 1 : 0) << topic.err;
  EXPECT_EQ(topic.err.find(beyond ? "beyond the end of HELP.TXT" : "leads elsewhere") !=
                std::string::npos,
            c.topicStale)
      << topic.err;
  const std::string expected = beyond ? "" : c.edited.substr(offset);
  EXPECT_EQ(FirstLine(topic.out), FirstLine(expected.substr(0, topic.out.size())));

  // The whole check finds the same catalog stale, or sound.
  EXPECT_EQ(RunView(dir, {"--check", "HELP.TXT"}).status, c.elsewhere > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Edits, ViewStale, ::testing::ValuesIn(StaleCases()),
                         NameFrom<&StaleCase::what>());

// A catalog whose offset no text can hold: the fault is named as the catalog's, with the
// record, and no page of the site links where nothing was written.
struct OffsetCase {
  std::string what;
  std::string offset;  // the offset field of BERTHS' menu record, as stored
  int topicStatus;
  std::string topicErr;  // "" when the topic is printed
};

std::vector<OffsetCase> OffsetCases(size_t size) {
  const std::string bytes = std::to_string(size);
  const std::string beyond = ", beyond the end of HELP.TXT (" + bytes + " bytes)";
  return {
      {"negative", "-5", 2,
       "orvcat-view: HELP.cat: M record \"BERTHS\" has offset -5, which no catalog orvcat writes "
       "holds (build the catalog again with orvcat)\n"},
      {"the end of the text", bytes, 0, ""},
      {"one past the end", std::to_string(size + 1), 1,
       "orvcat-view: HELP.cat: M record \"BERTHS\" has offset " + std::to_string(size + 1) +
           beyond + " (build the catalog again with orvcat)\n"},
      {"the largest the field holds", "9999999", 1,
       "orvcat-view: HELP.cat: M record \"BERTHS\" has offset 9999999" + beyond +
           " (build the catalog again with orvcat)\n"},
  };
}

TEST(ViewOffsets, AnOffsetNoTextHoldsIsTheCatalogsFault) {
  const std::string text = Example();
  for (const OffsetCase& c : OffsetCases(text.size())) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string plain = PlainCatalog(BuildCatalog(dir, "HELP.TXT", text));
    const size_t at = plain.find("MBERTHS|");
    ASSERT_NE(at, std::string::npos);
    std::string field = c.offset;
    field.resize(7, ' ');
    WriteFileBytes(dir.File("HELP.cat"),
                   ScrambledCatalog(plain.substr(0, at + 8) + field + plain.substr(at + 8 + 7)));
    const BinaryRun topic = RunView(dir, {"--topic=berths", "--kind=M", "HELP.TXT"});
    EXPECT_EQ(topic.status, c.topicStatus) << topic.err;
    if (!c.topicErr.empty()) {
      EXPECT_EQ(topic.err, c.topicErr);
      EXPECT_EQ(topic.out, "");
    }
    // The site is written whole, says the record leads nowhere and links only pages written.
    const BinaryRun html = RunView(dir, {"--html=site", "HELP.TXT"});
    EXPECT_EQ(html.status, 1) << html.err;
    EXPECT_EQ(html.err,
              "orvcat-view: 1 record leads elsewhere: build the catalog again with "
              "orvcat\n");
    const std::string index = ReadFileBytes(dir.File("site/index.html"));
    if (!c.topicErr.empty()) {
      EXPECT_NE(index.find("BERTHS <span class=\"noplace\">(offset " + c.offset +
                           ": no place in HELP.TXT)</span>"),
                std::string::npos);
    }
    for (size_t link = index.find("href=\""); link != std::string::npos;
         link = index.find("href=\"", link + 1)) {
      const std::string page = index.substr(link + 6, index.find('"', link + 6) - link - 6);
      EXPECT_NE(ReadFileBytes(dir.File("site/" + page)), "<absent>") << page;
    }
  }
}

}  // namespace
}  // namespace orvcat::testing
