// The build of a catalog from the editor: it writes only a catalog, only where orvcat would
// write it, and replaces one only after the user said so. Each case makes a folder for the
// text and one beside it that nothing may touch.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/lsp_session.h"
#include "support/run_binary.h"
#include "support/worked_example.h"

namespace orvcat::testing {
namespace {

// What stands at HELP.cat before the build.
enum class Before {
  kNothing,
  kLinkOutside,   // a link to a file of the folder beside
  kDanglingLink,  // a link to a name of the folder beside that nothing holds
  kHardLink,      // orvcat's catalog of another text, with a second name beside
  kTextItself,    // the text is named HELP.cat
  kFifo,
  kFolder,
  kNotCatalog,  // a file of the user's
  kEmpty,       // what a stopped run leaves
  kCatalog,     // orvcat's catalog of another text
  kSwapped,     // kCatalog, put in place by another file between the question and the answer
  kHeld,        // kCatalog, its lock held by another run
};

enum class Answer { kNone, kYes, kNo, kNull, kError };

struct BuildCase {
  const char* what;
  Before before;
  bool replaceSetting;  // initializationOptions.replaceCatalog
  Answer answer;
  bool asked;        // the question was put
  bool built;        // HELP.cat is now orvcat's catalog of the text
  const char* said;  // the last message shown, from its start
};

const char kRefusedLink[] =
    "nothing built: HELP.cat is a symbolic link; the build from the editor writes through no link";

const BuildCase kCases[] = {
    {"no catalog is built unasked", Before::kNothing, false, Answer::kNone, false, true,
     "HELP.cat built from the saved text"},
    {"a link to a file outside", Before::kLinkOutside, true, Answer::kNone, false, false,
     kRefusedLink},
    {"a dangling link makes nothing at its target", Before::kDanglingLink, true, Answer::kNone,
     false, false, kRefusedLink},
    {"a catalog with two names", Before::kHardLink, true, Answer::kNone, false, false,
     "nothing built: HELP.cat has 2 names (hard links); the build from the editor writes no file "
     "that other names share"},
    {"the text named as its catalog", Before::kTextItself, true, Answer::kNone, false, false,
     "nothing built: HELP.cat is the saved text itself, which orvcat would destroy"},
    {"a FIFO", Before::kFifo, true, Answer::kNone, false, false,
     "nothing built: HELP.cat is no regular file (a FIFO, a device or a folder)"},
    {"a folder", Before::kFolder, true, Answer::kNone, false, false,
     "nothing built: HELP.cat is no regular file (a FIFO, a device or a folder)"},
    {"a file that is no catalog", Before::kNotCatalog, true, Answer::kNone, false, false,
     "nothing built: HELP.cat is no catalog orvcat writes, so the build does not replace it"},
    {"an empty catalog after Y", Before::kEmpty, false, Answer::kYes, true, true,
     "HELP.cat built from the saved text"},
    {"a catalog after Y", Before::kCatalog, false, Answer::kYes, true, true,
     "HELP.cat built from the saved text"},
    {"a catalog after N", Before::kCatalog, false, Answer::kNo, true, false,
     "Program cancelled: HELP.cat is left as it was"},
    {"a catalog after no choice", Before::kCatalog, false, Answer::kNull, true, false,
     "Program cancelled: HELP.cat is left as it was"},
    {"a catalog after an error", Before::kCatalog, false, Answer::kError, true, false,
     "Program cancelled: HELP.cat is left as it was"},
    {"a catalog with the setting on", Before::kCatalog, true, Answer::kNone, false, true,
     "HELP.cat built from the saved text"},
    {"a catalog swapped after the question", Before::kSwapped, false, Answer::kYes, true, false,
     "nothing built: HELP.cat is another file than the one the question was about; build again"},
    {"a catalog another run holds", Before::kHeld, true, Answer::kNone, false, false,
     "nothing built: another run of orvcat is writing HELP.cat; build again when it has ended"},
};

// Every entry of a folder: a link as where it leads, a regular file with its bytes, anything
// else as what it is.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> entries;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return entries;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    lstat(path.c_str(), &info);
    char target[256] = {};
    if (S_ISLNK(info.st_mode) && readlink(path.c_str(), target, sizeof target - 1) > 0) {
      entries.insert(name + " -> " + target);
    } else if (S_ISREG(info.st_mode)) {
      entries.insert(name + ": " + ReadFileBytes(path));
    } else {
      entries.insert(name + " of mode " + std::to_string(info.st_mode & S_IFMT));
    }
  }
  closedir(dir);
  return entries;
}

std::string LastShown(const std::vector<Json>& sent) {
  std::string shown;
  for (const Json& m : sent) {
    if (m.value("method", "") == "window/showMessage") shown = m["params"]["message"];
  }
  return shown;
}

const Json* Question(const std::vector<Json>& sent) {
  for (const Json& m : sent) {
    if (m.value("method", "") == "window/showMessageRequest") return &m;
  }
  return nullptr;
}

class EditorBuilds : public ::testing::TestWithParam<BuildCase> {};

TEST_P(EditorBuilds, WriteOnlyACatalogWhereOrvcatWouldAndWhenAsked) {
  const BuildCase& c = GetParam();
  TempDir dir;
  const std::string text = kWorkedExampleText;
  TempDir scratch;
  const std::string orvcats = BuildCatalog(scratch, "HELP.TXT", text);
  const std::string others = BuildCatalog(scratch, "OTHER.TXT", "|T|other|\r\nText.\r\n");
  const std::string folder = dir.File("text");
  const std::string beside = dir.File("beside");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(mkdir(beside.c_str(), 0700), 0);
  WriteFileBytes(beside + "/victim.txt", "the user's own file\n");
  const std::string catalog = folder + "/HELP.cat";
  const std::string text_path =
      folder + (c.before == Before::kTextItself ? "/HELP.cat" : "/HELP.TXT");
  WriteFileBytes(text_path, text);
  int lock_fd = -1;
  switch (c.before) {
    case Before::kLinkOutside:
      ASSERT_EQ(symlink("../beside/victim.txt", catalog.c_str()), 0);
      break;
    case Before::kDanglingLink:
      ASSERT_EQ(symlink("../beside/made.cat", catalog.c_str()), 0);
      break;
    case Before::kHardLink:
      WriteFileBytes(catalog, others);
      ASSERT_EQ(link(catalog.c_str(), (beside + "/second.cat").c_str()), 0);
      break;
    case Before::kFifo:
      ASSERT_EQ(mkfifo(catalog.c_str(), 0600), 0);
      break;
    case Before::kFolder:
      ASSERT_EQ(mkdir(catalog.c_str(), 0700), 0);
      break;
    case Before::kNotCatalog:
      WriteFileBytes(catalog, "notes of the user\n");
      break;
    case Before::kEmpty:
      WriteFileBytes(catalog, "");
      break;
    case Before::kCatalog:
    case Before::kSwapped:
      WriteFileBytes(catalog, others);
      break;
    case Before::kHeld:
      WriteFileBytes(catalog, others);
      lock_fd = open(catalog.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(flock(lock_fd, LOCK_EX), 0);
      break;
    case Before::kNothing:
    case Before::kTextItself:
      break;
  }
  const std::set<std::string> folder_before = Listing(folder);
  const std::set<std::string> beside_before = Listing(beside);

  LspSession session;
  session.Start({{"capabilities", Json::object()},
                 {"initializationOptions", {{"replaceCatalog", c.replaceSetting}}}});
  const std::string uri = "file://" + text_path;
  session.Send(LspNotification("textDocument/didOpen", OpenParams(uri, text)));
  std::vector<Json> sent = session.Send(
      LspRequest(8, "workspace/executeCommand",
                 {{"command", "orvcat.buildCatalog"}, {"arguments", Json::array({uri})}}));
  ASSERT_FALSE(sent.empty());
  const Json result = sent.back()["result"];
  const Json* question = Question(sent);
  EXPECT_EQ(question != nullptr, c.asked) << Json(sent).dump();
  std::string shown = LastShown(sent);
  if (question != nullptr) {
    EXPECT_TRUE(JsonMatches(*question, Json::parse(R"({"params":{"type":2,
      "message":"File HELP.cat already exists\nNamed file will be DESTROYED if you answer Y\nDo you wish to continue? Y/N",
      "actions":[{"title":"Y"},{"title":"N"}]}})")))
        << question->dump();
    EXPECT_EQ(result, Json::parse(R"({"built":false,"asked":true,
      "message":"HELP.cat exists: answer the question to replace it"})"));
    if (c.before == Before::kSwapped) {
      WriteFileBytes(folder + "/new.cat", others);
      ASSERT_EQ(rename((folder + "/new.cat").c_str(), catalog.c_str()), 0);
    }
    Json answer = {{"jsonrpc", "2.0"}, {"id", (*question)["id"]}};
    switch (c.answer) {
      case Answer::kYes:
        answer["result"] = {{"title", "Y"}};
        break;
      case Answer::kNo:
        answer["result"] = {{"title", "N"}};
        break;
      case Answer::kNull:
        answer["result"] = nullptr;
        break;
      case Answer::kError:
      case Answer::kNone:
        answer["error"] = {{"code", -32800}, {"message", "cancelled"}};
        break;
    }
    shown = LastShown(session.Send(answer));
    // A second answer to the same question builds nothing more.
    EXPECT_TRUE(session.Send(answer).empty());
  } else {
    EXPECT_EQ(result["built"], c.built) << result.dump();
    EXPECT_EQ(result["message"], shown);
  }
  EXPECT_EQ(shown.rfind(c.said, 0), 0u) << shown;
  if (c.built) {
    EXPECT_EQ(ReadFileBytes(catalog), orvcats);
  } else if (c.before != Before::kSwapped) {
    EXPECT_EQ(Listing(folder), folder_before);
  }
  EXPECT_EQ(Listing(beside), beside_before);
  if (lock_fd >= 0) close(lock_fd);
  // The server goes on answering.
  EXPECT_EQ(session.Send(LspRequest(9, "shutdown", nullptr)).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lsp, EditorBuilds, ::testing::ValuesIn(kCases),
                         NameFrom<&BuildCase::what>());

// What the check says at open of the catalog beside a text it does not check in full, or that
// the build does not replace; a text past the 64 MiB the server reads is not read at all.
TEST(EditorChecks, SayWhatTheyDoNotCheckOrReplace) {
  struct Case {
    const char* what;
    std::string catalog;  // "" for orvcat's catalog of the text
    off_t textSize;       // the text cut or stretched (sparse) to this size, or 0
    const char* said;
  };
  const Case cases[] = {
      {"a text past the check's read", "", off_t{65} << 20,
       "HELP.cat is not checked: HELP.TXT is larger than the 64 MiB the editor's check reads; "
       "check it with orvcat-dump HELP.cat HELP.TXT"},
      {"a file that is no catalog", "notes of the user\n", 0,
       "HELP.cat is no catalog orvcat writes; the build does not replace it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    BuildCatalog(dir, "HELP.TXT", kWorkedExampleText);
    if (!c.catalog.empty()) WriteFileBytes(dir.File("HELP.cat"), c.catalog);
    if (c.textSize > 0) {
      ASSERT_EQ(truncate(dir.File("HELP.TXT").c_str(), c.textSize), 0);
    }
    LspSession session;
    session.Start();
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Json> sent = session.Send(LspNotification(
        "textDocument/didOpen", OpenParams("file://" + dir.File("HELP.TXT"), kWorkedExampleText)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    ASSERT_FALSE(sent.empty());
    bool found = false;
    for (const Json& d : sent.back()["params"]["diagnostics"]) {
      found = found || (d["code"] == "stale-catalog" && d["message"] == c.said);
    }
    EXPECT_TRUE(found) << sent.back().dump();
  }
}

}  // namespace
}  // namespace orvcat::testing
