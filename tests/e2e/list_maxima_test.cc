// Catalogs the real orvcat builds with each list at the largest size a text may give it, read
// through every tool that reads a catalog: each record where the catalog says, none lost or
// read from another list's storage.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/lint_runs.h"
#include "support/lsp_session.h"
#include "support/view_runs.h"

namespace orvcat::testing {
namespace {

struct Marker {
  char kind;
  std::string name;
};

struct MaximaCase {
  std::string what;
  std::vector<Marker> markers;   // each followed by the line "Body of NAME."
  std::vector<Marker> lastOnes;  // a list's last record, read back as a topic
  int unplaced;                  // S and A records, which no page is written for
};

std::vector<Marker> Numbered(char kind, const std::string& prefix, int count) {
  std::vector<Marker> markers;
  for (int i = 1; i <= count; ++i) {
    markers.push_back({kind, prefix + (i < 10 ? "0" : "") + std::to_string(i)});
  }
  return markers;
}

std::vector<Marker> Joined(std::vector<std::vector<Marker>> parts) {
  std::vector<Marker> all;
  for (const std::vector<Marker>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string TextOf(const std::vector<Marker>& markers) {
  std::string text;
  for (const Marker& m : markers) {
    text += "|" + std::string(1, m.kind) + "|" + m.name + "|\n" + "Body of " + m.name + ".\n";
  }
  return text;
}

std::vector<MaximaCase> MaximaCases() {
  const std::vector<Marker> one_t = {{'T', "TOP"}};
  // Five groups of 89, 89, 89, 89 and 37 M records fill the main menu to 398 records; the
  // sixth T record may follow the last of them.
  std::vector<Marker> full_menu;
  const int group_sizes[] = {89, 89, 89, 89, 37, 0};
  for (int g = 0; g < 6; ++g) {
    full_menu.push_back({'T', "G" + std::to_string(g + 1)});
    const std::vector<Marker> items =
        Numbered('M', "M" + std::to_string(g + 1) + " ", group_sizes[g]);
    full_menu.insert(full_menu.end(), items.begin(), items.end());
  }
  return {
      {"89 M in a group", Joined({one_t, Numbered('M', "M", 89)}), {{'M', "M89"}, {'T', "TOP"}}, 0},
      {"99 N", Joined({one_t, Numbered('N', "N", 99)}), {{'N', "N99"}}, 0},
      {"6 T", Numbered('T', "T", 6), {{'T', "T06"}}, 0},
      {"1 T and 5 A", Joined({one_t, Numbered('A', "A", 5)}), {{'T', "TOP"}}, 5},
      {"19 C", Joined({one_t, Numbered('C', "C", 19)}), {{'C', "C19"}}, 0},
      {"19 A and C",
       Joined({one_t, Numbered('A', "A", 5), Numbered('C', "C", 14)}),
       {{'C', "C14"}},
       5},
      {"398 menu records and the last T", full_menu, {{'T', "G6"}, {'M', "M5 37"}}, 0},
      {"400 C S and A",
       Joined({one_t, Numbered('C', "C", 19), Numbered('S', "S", 381)}),
       {{'C', "C19"}, {'T', "TOP"}},
       381},
  };
}

size_t Count(const std::string& in, const std::string& what) {
  size_t n = 0;
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
  return n;
}

class ListMaxima : public ::testing::TestWithParam<MaximaCase> {};

TEST_P(ListMaxima, EveryToolReadsEveryRecord) {
  const MaximaCase& c = GetParam();
  TempDir dir;
  const std::string text = TextOf(c.markers);
  ASSERT_NE(BuildCatalog(dir, "HELP.TXT", text), "<absent>");

  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"HELP.cat"}, {"--json", "HELP.cat"}, {"HELP.cat", "HELP.TXT"}}) {
    const BinaryRun dump = RunDump(dir, args);
    EXPECT_EQ(dump.status, 0) << args.back() << ": " << dump.err;
    EXPECT_EQ(dump.err, "");
  }
  const BinaryRun listing = RunDump(dir, {"HELP.cat"});
  for (const Marker& m : c.markers) {
    EXPECT_NE(listing.out.find(m.name), std::string::npos) << m.name << " is not listed";
  }

  const BinaryRun check = RunView(dir, {"--check", "HELP.TXT"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  for (const Marker& m : c.lastOnes) {
    const BinaryRun topic =
        RunView(dir, {"--topic=" + m.name, "--kind=" + std::string(1, m.kind), "HELP.TXT"});
    EXPECT_EQ(topic.status, 0) << m.name << ": " << topic.err;
    EXPECT_EQ(topic.err, "");
    EXPECT_EQ(topic.out, "Body of " + m.name + ".\n");
  }

  // Every record with an offset links to its own page, and its page holds its body; S and A
  // records link nowhere.
  const BinaryRun html = RunView(dir, {"--html=site", "HELP.TXT"});
  ASSERT_EQ(html.status, 0) << html.err;
  const std::string index = ReadFileBytes(dir.File("site/index.html"));
  // The S and A records are named, one after another, in the author's details only.
  const size_t details = index.find("<details class=\"author\">");
  if (c.unplaced > 0) {
    ASSERT_NE(details, std::string::npos);
    const std::string told = index.substr(details, index.find("</details>", details) - details);
    EXPECT_EQ(Count(told, ", ") + 1, static_cast<size_t>(c.unplaced)) << told;
  } else {
    EXPECT_EQ(details, std::string::npos);
  }
  for (size_t at = index.find("<a href=\""); at != std::string::npos;
       at = index.find("<a href=\"", at + 1)) {
    const size_t from = at + 9;
    const std::string page = index.substr(from, index.find('"', from) - from);
    const size_t name_at = index.find('>', from) + 1;
    const std::string name = index.substr(name_at, index.find('<', name_at) - name_at);
    const std::string bytes = ReadFileBytes(dir.File("site/" + page));
    EXPECT_NE(bytes.find("Body of " + name + "."), std::string::npos) << name << " -> " << page;
  }

  const BinaryRun lint = RunLint(dir, {"--json", "HELP.TXT"});
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;

  // The language server over the saved text with its catalog beside it: nothing to say, every
  // record in the outline, and the last marker line hovered.
  LspSession lsp;
  lsp.Start();
  const std::string uri = "file://" + dir.File("HELP.TXT");
  std::vector<Json> sent = lsp.Send(LspNotification("textDocument/didOpen", OpenParams(uri, text)));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()["params"]["diagnostics"], Json::array()) << sent.back().dump();
  Json ask = DocumentId(uri);
  sent = lsp.Send(LspRequest(1, "textDocument/documentSymbol", ask));
  ASSERT_EQ(sent.size(), 1u);
  size_t symbols = 0;
  for (const Json& list : sent[0]["result"]) {
    for (const Json& record : list["children"])
      symbols += 1 + record.value("children", Json::array()).size();
  }
  EXPECT_EQ(symbols, c.markers.size());
  ask["position"] = {{"line", 2 * (c.markers.size() - 1)}, {"character", 1}};
  sent = lsp.Send(LspRequest(2, "textDocument/hover", ask));
  ASSERT_EQ(sent.size(), 1u);
  const std::string last = c.markers.back().name;
  EXPECT_NE(sent[0]["result"]["contents"]["value"].get<std::string>().find("\"" + last + "\""),
            std::string::npos)
      << sent[0].dump();
}

INSTANTIATE_TEST_SUITE_P(Lists, ListMaxima, ::testing::ValuesIn(MaximaCases()),
                         NameFrom<&MaximaCase::what>());

}  // namespace
}  // namespace orvcat::testing
