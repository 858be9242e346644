// The language server while FIFOs and files take turns at the text's and the catalog's names:
// the real binary checks and builds throughout, and no open waits on a FIFO.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>

#include "support/dump_runs.h"
#include "support/lsp_session.h"
#include "support/run_binary.h"
#include "support/worked_example.h"

namespace orvcat::testing {
namespace {

using Json = nlohmann::json;

// The whole session is framed before the server starts, then played to it while one thread swaps
// the files and another limits the run's time. It passes when the server ends with status 0 and
// has replied to each id from 1 to 50.
TEST(LspFifos, SwappedInWhileTheServerChecksAndBuildsNeverHoldIt) {
  TempDir dir;
  const std::string catalog = BuildCatalog(dir, "HELP.TXT", kWorkedExampleText);
  const std::string uri = "file://" + dir.File("HELP.TXT");
  std::string input = FramedMessage({{"jsonrpc", "2.0"},
                                     {"id", 0},
                                     {"method", "initialize"},
                                     {"params",
                                      {{"capabilities", Json::object()},
                                       {"initializationOptions", {{"replaceCatalog", true}}}}}});
  input += FramedMessage({{"jsonrpc", "2.0"},
                          {"method", "textDocument/didOpen"},
                          {"params",
                           {{"textDocument",
                             {{"uri", uri},
                              {"languageId", "orvcat"},
                              {"version", 1},
                              {"text", kWorkedExampleText}}}}}});
  // Ids still waiting for a reply. Only the loop's requests are entered, so the replies to ids 0
  // and 99 erase nothing.
  std::set<int> asked;
  for (int i = 1; i <= 50; ++i) {
    input += FramedMessage({{"jsonrpc", "2.0"},
                            {"method", "textDocument/didSave"},
                            {"params", {{"textDocument", {{"uri", uri}}}}}});
    // Rounds 5, 10 and so on up to 50 ask for a build, the other 40 for a hover, each right after
    // a save notification.
    const bool build = i % 5 == 0;
    input +=
        FramedMessage({{"jsonrpc", "2.0"},
                       {"id", i},
                       {"method", build ? "workspace/executeCommand" : "textDocument/hover"},
                       {"params", build ? Json{{"command", "orvcat.buildCatalog"},
                                               {"arguments", Json::array({uri})}}
                                        : Json{{"textDocument", {{"uri", uri}}},
                                               {"position", {{"line", 0}, {"character", 1}}}}}});
    asked.insert(i);
  }
  input += FramedMessage({{"jsonrpc", "2.0"}, {"id", 99}, {"method", "shutdown"}});
  // The protocol gives an exit after shutdown status 0, which the check on run.status relies on.
  input += FramedMessage({{"jsonrpc", "2.0"}, {"method", "exit"}});

  // Each name in turn a FIFO and a regular file, put in place by rename as an editor saves.
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    const std::string names[] = {"HELP.cat", "HELP.TXT"};
    const std::string bytes[] = {catalog, kWorkedExampleText};
    while (!done) {
      for (int k = 0; k < 2; ++k) {
        const std::string fifo = dir.File("fifo.tmp");
        const std::string file = dir.File("file.tmp");
        // The rename replaces the name in one step, so the server finds either the old entry or
        // the new one, never a gap. If the FIFO cannot be made, the regular file still goes in
        // below.
        if (mkfifo(fifo.c_str(), 0600) == 0) rename(fifo.c_str(), dir.File(names[k]).c_str());
        WriteFileBytes(file, bytes[k]);
        rename(file.c_str(), dir.File(names[k]).c_str());
      }
    }
  });
  StartedRun started = StartBinary(ORVCAT_LINT_BINARY, dir.path(), input, RunSetup{}, {"--lsp"});
  // A server held by a FIFO never ends by itself: it is ended, and the test fails.
  std::atomic<bool> finished{false};
  std::thread watchdog([&] {
    // At most 300 waits of 100 ms, about 30 seconds; a finished run is noticed within one wait.
    for (int waited = 0; waited < 300 && !finished; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!finished) kill(started.pid, SIGKILL);
  });
  // After a kill this returns too, with a status other than 0.
  const BinaryRun run = FinishBinary(started);
  finished = true;
  done = true;
  // Both threads are joined before the first ASSERT, which may return early: destroying a joinable
  // std::thread terminates the program, and the swapper still uses dir.
  watchdog.join();
  swapper.join();
  ASSERT_EQ(run.status, 0) << run.err;
  size_t at = 0;
  while ((at = run.out.find("Content-Length: ", at)) != std::string::npos) {
    // 16 is the length of "Content-Length: "; stoul stops at the carriage return.
    const size_t length = std::stoul(run.out.substr(at + 16));
    const size_t body = run.out.find("\r\n\r\n", at) + 4;
    const Json message = Json::parse(run.out.substr(body, length));
    // Notifications carry no id and are passed over. An error reply counts as an answer, since
    // only the id is looked at.
    if (message.contains("id") && message["id"].is_number()) asked.erase(message["id"].get<int>());
    // Jumps past the body, so header text inside the JSON is not taken for a message. With a
    // length of 52 at offset 0, the body starts at 22 and the next search at 74.
    at = body + length;
  }
  EXPECT_TRUE(asked.empty()) << asked.size() << " requests not answered";
}

}  // namespace
}  // namespace orvcat::testing
