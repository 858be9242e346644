// orvcat-lint --lsp: the time from a didChange to its diagnostics, on a 10,000-line text and
// on a 1 MiB text. Each change is one keystroke in the middle of the text, typed and then
// taken back, as the server receives it: parsed, applied, linted, published as JSON.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/lsp_server.h"
#include "lsp_texts.h"
#include "support/text_shapes.h"

namespace {

using Json = nlohmann::json;

std::string Change(int version, int64_t line, bool insert) {
  Json range = {{"start", {{"line", line}, {"character", 0}}},
                {"end", {{"line", line}, {"character", insert ? 0 : 1}}}};
  return Json({{"jsonrpc", "2.0"},
               {"method", "textDocument/didChange"},
               {"params",
                {{"textDocument", {{"uri", "file:///T.TXT"}, {"version", version}}},
                 {"contentChanges", {{{"range", range}, {"text", insert ? "x" : ""}}}}}}})
      .dump();
}

void BM_ChangeToDiagnostics(benchmark::State& state) {
  const std::string text = orvcat::bench::LspText(state.range(0) == 0);
  orvcat::lsp::MessageList sent;
  orvcat::lsp::LspServer server("bench", sent);
  std::vector<std::string>& out = sent.bodies;
  server.Handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
  const Json open = {
      {"jsonrpc", "2.0"},
      {"method", "textDocument/didOpen"},
      {"params",
       {{"textDocument",
         {{"uri", "file:///T.TXT"}, {"languageId", "orvcat"}, {"version", 1}, {"text", text}}}}}};
  server.Handle(open.dump());
  const int64_t middle = static_cast<int64_t>(std::count(text.begin(), text.end(), '\n') / 2);
  int version = 1;
  size_t published = 0;
  for (auto _ : state) {
    ++version;
    const std::string change = Change(version, middle, version % 2 == 0);
    out.clear();
    server.Handle(change);
    published += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  if (published != static_cast<size_t>(state.iterations())) state.SkipWithError("no diagnostics");
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["diagnostics_bytes"] = static_cast<double>(out.empty() ? 0 : out[0].size());
}

BENCHMARK(BM_ChangeToDiagnostics)
    ->ArgName("mib")
    ->Arg(0)  // the first 10,000 lines
    ->Arg(1)  // the whole 1 MiB
    ->Unit(benchmark::kMillisecond);

}  // namespace

// A server with the text open, its publish left out of what is measured.
struct OpenServer {
  orvcat::lsp::MessageList sent;
  orvcat::lsp::LspServer server{"bench", sent};
  explicit OpenServer(const std::string& text) {
    server.Handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
    server.Handle(OpenMessage(text));
  }
  static std::string OpenMessage(const std::string& text) {
    return Json({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didOpen"},
                 {"params",
                  {{"textDocument",
                    {{"uri", "file:///T.TXT"},
                     {"languageId", "orvcat"},
                     {"version", 1},
                     {"text", text}}}}}})
        .dump();
  }
};

// The same 2,500 reads that begin with "|Tx", each 80 characters: on one line (arg 1), where
// each finding's position is counted along that line, or each on a line of its own (arg 0).
// The two should take about as long.
void BM_FindingsAlongOneLine(benchmark::State& state) {
  constexpr int kReads = 2500;
  const std::string read = "|Tx" + std::string(77, '.');
  std::string text;
  for (int i = 0; i < kReads; ++i) text += state.range(0) == 1 ? read : read + "\n";
  text += "\n";
  const std::string open = OpenServer::OpenMessage(text);
  for (auto _ : state) {
    orvcat::lsp::MessageList sent;
    orvcat::lsp::LspServer server("bench", sent);
    server.Handle(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})");
    server.Handle(open);
    benchmark::DoNotOptimize(sent.bodies.data());
  }
}

BENCHMARK(BM_FindingsAlongOneLine)
    ->ArgName("one_line")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// One didChange of arg changes, each a character typed at the start of a line spread over the
// text (arg 2 = 0) or one after the other at one place in its middle (arg 2 = 1), on a 100-line
// text (arg 1 = 0) or an 8 MiB one (arg 1 = 1). 5,000 changes on the large text should cost
// about 5,000 on the small one plus one on the large one, not 5,000 times one.
void BM_ChangesInOneMessage(benchmark::State& state) {
  const int changes = static_cast<int>(state.range(0));
  const bool large = state.range(1) == 1;
  const bool one_place = state.range(2) == 1;
  std::string text = orvcat::testing::MakeText(orvcat::testing::TextShape::kProse,
                                               large ? int64_t{8} << 20 : int64_t{1} << 20);
  if (!large) {
    size_t at = 0;
    for (int line = 0; line < 100; ++line) at = text.find('\n', at) + 1;
    text.resize(at);
  }
  const auto lines = static_cast<int64_t>(std::count(text.begin(), text.end(), '\n'));
  Json list = Json::array();
  for (int i = 0; i < changes; ++i) {
    const int64_t line = one_place ? lines / 2 : lines * i / changes;
    const int64_t character = one_place ? i : 0;
    list.push_back({{"range",
                     {{"start", {{"line", line}, {"character", character}}},
                      {"end", {{"line", line}, {"character", character}}}}},
                    {"text", "x"}});
  }
  OpenServer open(text);
  int version = 1;
  for (auto _ : state) {
    const std::string change =
        Json({{"jsonrpc", "2.0"},
              {"method", "textDocument/didChange"},
              {"params",
               {{"textDocument", {{"uri", "file:///T.TXT"}, {"version", ++version}}},
                {"contentChanges", list}}}})
            .dump();
    open.sent.bodies.clear();
    open.server.Handle(change);
    benchmark::DoNotOptimize(open.sent.bodies.data());
  }
  state.counters["text_bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_ChangesInOneMessage)
    ->ArgNames({"changes", "large", "one_place"})
    ->Args({5000, 0, 0})
    ->Args({1, 1, 0})
    ->Args({5000, 1, 0})
    ->Args({5000, 0, 1})
    ->Args({5000, 1, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
