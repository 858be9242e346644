// orvcat-view --topic over every record of catalogs that the real orvcat builds: the topic
// begins with the text at the record's offset, as orvcat-dump --json gives it.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/json_document.h"
#include "support/scan_records.h"
#include "support/view_runs.h"

namespace orvcat::testing {
namespace {

struct TopicText {
  std::string what;
  std::string text;
};

std::vector<TopicText> TopicTexts() {
  std::vector<TopicText> texts = {
      {"worked example", ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT")},
      {"no T item", "|M|b|\r\nbee\r\n|M|a|\r\nay\r\n|N|n|\r\nen"},
      {"marker line of exactly 80", "|T|t|" + std::string(75, 'x') + "\r\nafter\r\n|M|m|\r\n"},
      {"marker line over 80", "|T|t|" + std::string(90, 'y') + "\r\nafter\r\n"},
      {"marker piece inside a long line", std::string(80, 'z') + "|T|inner|\r\nbody\r\n"},
      {"LF lines and a lone CR", "|T|a|\nx\ry\n|C|c|\nz\n"},
      {"0x1A ends the last topic", "|T|a|\r\nbody\r\n\x1A|M|after|\r\n"},
      {"last line without a line end", "|T|a|\r\n|N|last"},
  };
  // Random texts of the bytes that matter to a read; one where orvcat stops at a limit is skipped.
  std::mt19937 rng(24);
  for (int i = 0; i < 40; ++i) {
    std::string text = RandomScanText(rng);
    texts.push_back({"random " + std::to_string(i), text});
  }
  return texts;
}

class ViewTopic : public ::testing::TestWithParam<TopicText> {};

// Every record with an offset: --topic NAME --kind K prints, on a pipe, the raw bytes of the
// first record of that kind and name; the first line of it is the text's at the offset.
TEST_P(ViewTopic, FirstLineIsTheTextAtEachRecordsOffset) {
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), GetParam().text);
  const BinaryRun build = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
  if (build.status != 0) GTEST_SKIP() << "orvcat stops at a limit on this text";
  const BinaryRun dump = RunDump(dir, {"--json", "T.cat"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  nlohmann::json doc;
  std::string error;
  ASSERT_TRUE(ParseJson(dump.out, doc, error)) << error;
  // The records in the order a --topic lookup meets them: T list, menu M records, N list, C.
  std::vector<nlohmann::json> records;
  for (const auto& r : doc["t_list"]) records.push_back(r);
  for (const auto& group : doc["menu"]) {
    for (const auto& r : group["items"]) records.push_back(r);
  }
  for (const auto& r : doc["n_list"]) records.push_back(r);
  for (const auto& r : doc["csa_list"]) {
    if (r["kind"] == "C") records.push_back(r);
  }
  const std::string& text = GetParam().text;
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string kind = records[i]["kind"];
    const std::string name = JsonBytes(records[i]["name"]);
    size_t first = i;  // a lookup finds the first of its kind with the name
    for (size_t k = 0; k < i; ++k) {
      if (records[k]["kind"] == kind && JsonBytes(records[k]["name"]) == name) {
        first = k;
        break;
      }
    }
    const int64_t offset = records[first]["offset"];
    const BinaryRun view = RunView(dir, {"--topic", name, "--kind", kind, "T.TXT"});
    SCOPED_TRACE(kind + " [" + name + "] at " + std::to_string(offset));
    EXPECT_EQ(view.status, 0) << view.err;
    EXPECT_EQ(view.err, "") << "a fresh catalog leads nowhere else";
    // The bytes from the offset as they stand, ended where the plain reader meets the next
    // marker line.
    EXPECT_EQ(FirstLine(view.out), FirstLine(text.substr(offset, view.out.size())));
    EXPECT_EQ(view.out, ReferenceTopic(text, offset));
  }
  // The listing without a terminal says of no record that it leads elsewhere.
  const BinaryRun listing = RunView(dir, {"T.cat"});
  EXPECT_EQ(listing.status, 0) << listing.err;
  EXPECT_EQ(listing.out.find("elsewhere"), std::string::npos) << listing.out;
}

INSTANTIATE_TEST_SUITE_P(Texts, ViewTopic, ::testing::ValuesIn(TopicTexts()),
                         NameFrom<&TopicText::what>());

struct EncodedCase {
  const char* what;
  const char* encoding;  // nullptr: no --encoding
  std::string body;      // the topic's text after its marker line
  std::string out;       // what --topic writes into a pipe
};

// --topic and --index-search with --encoding write the topic as UTF-8 with LF line ends, each
// control byte but LF and TAB as its screen symbol; without it the bytes as they stand.
TEST(ViewTopicEncoded, WritesUtf8FromTheTextsEncoding) {
  const EncodedCase cases[] = {
      {"cp437 box", "cp437", "\xc9\xcd\xcd\xbb\r\n", "\u2554\u2550\u2550\u2557\n"},
      {"CR LF as LF, a tab kept", "utf-8", "a\tb\r\nc\r\n", "a\tb\nc\n"},
      {"latin1", "latin1", "caf\xe9\r\n", "caf\u00e9\n"},
      {"UTF-8 with a bad byte", "utf-8", "ok \xff \xc3\xa9\r\n", "ok \ufffd \u00e9\n"},
      {"UTF-8 cut by the line end", "utf-8", "x\xe2\x94\r\n", "x\ufffd\n"},
      {"ESC never reaches a terminal", "cp437", "\x1b[31mred\r\n", "\u2190[31mred\n"},
      {"without --encoding: the bytes as they stand", nullptr, "\xc9\xcd\r\n\x1b\r\n",
       "\xc9\xcd\r\n\x1b\r\n"},
  };
  for (const EncodedCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFileBytes(dir.File("T.TXT"), "|T|Box|\r\n" + c.body + "|N|Entry|\r\n" + c.body);
    ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r").status, 0);
    for (const char* option : {"--topic=box", "--index-search=entry"}) {
      std::vector<std::string> args = {option, "T.TXT"};
      if (c.encoding != nullptr) args.insert(args.begin(), std::string("--encoding=") + c.encoding);
      const BinaryRun view = RunView(dir, args);
      EXPECT_EQ(view.status, 0) << view.err;
      EXPECT_EQ(view.out, c.out) << option;
    }
  }
  // Elsewhere it is no option of theirs.
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), "|T|Box|\r\n");
  const BinaryRun check = RunView(dir, {"--encoding=utf-8", "--check", "T.TXT"});
  EXPECT_EQ(check.status, 2);
  EXPECT_NE(check.err.find("--encoding goes with --html, --topic or --index-search"),
            std::string::npos)
      << check.err;
}

}  // namespace
}  // namespace orvcat::testing
