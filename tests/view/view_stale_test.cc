// A catalog whose text changed since it was built: the listing counts the records that lead
// elsewhere, --topic still follows them and says so, and the check agrees.

#include <gtest/gtest.h>

#include <string>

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
  const BinaryRun topic = RunView(dir, {"--topic", c.topic, "HELP.TXT"});
  EXPECT_EQ(topic.status, 0) << topic.err;
  EXPECT_EQ(topic.err.find("leads elsewhere") != std::string::npos, c.topicStale) << topic.err;
  const BinaryRun dump = RunDump(dir, {"--json", "HELP.cat"});
  const size_t record = dump.out.find("\"name\": \"" + StoredNameOf(c.topic) + "\"");
  ASSERT_NE(record, std::string::npos);
  const int64_t offset = std::stoll(dump.out.substr(dump.out.find("\"offset\": ", record) + 10));
  const std::string expected =
      offset > static_cast<int64_t>(c.edited.size()) ? "" : c.edited.substr(offset);
  EXPECT_EQ(FirstLine(topic.out), FirstLine(expected.substr(0, topic.out.size())));

  // The whole check finds the same catalog stale, or sound.
  EXPECT_EQ(RunView(dir, {"--check", "HELP.TXT"}).status, c.elsewhere > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Edits, ViewStale, ::testing::ValuesIn(StaleCases()),
                         NameFrom<&StaleCase::what>());

}  // namespace
}  // namespace orvcat::testing
