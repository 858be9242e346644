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

BENCHMARK_MAIN();
