// Writes, on standard output, what a client sends orvcat-lint --lsp in a session with three
// 1 MiB texts open at once: initialize, three didOpen, ten changes of each, the outline and a
// hover of each, shutdown and exit. bench/compare measures the server's peak memory on it.

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/frame_reader.h"
#include "lsp_texts.h"

namespace {

using Json = nlohmann::json;

void Send(const Json& message) {
  const std::string framed = orvcat::lsp::Frame(message.dump());
  std::fwrite(framed.data(), 1, framed.size(), stdout);
}

Json Message(const char* method, Json params, int id = 0) {
  Json message = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
  if (id > 0) message["id"] = id;
  return message;
}

}  // namespace

int main() {
  constexpr int kTexts = 3;
  constexpr int kChanges = 10;
  const std::string text = orvcat::bench::LspText(false);
  int id = 1;
  Send(Message("initialize", {{"capabilities", Json::object()}}, id++));
  Send(Message("initialized", Json::object()));
  for (int t = 0; t < kTexts; ++t) {
    const std::string uri = "file:///T" + std::to_string(t) + ".TXT";
    Send(Message("textDocument/didOpen",
                 {{"textDocument",
                   {{"uri", uri}, {"languageId", "orvcat"}, {"version", 1}, {"text", text}}}}));
  }
  for (int t = 0; t < kTexts; ++t) {
    const std::string uri = "file:///T" + std::to_string(t) + ".TXT";
    for (int c = 0; c < kChanges; ++c) {
      const Json range = {{"start", {{"line", 100 * c}, {"character", 0}}},
                          {"end", {{"line", 100 * c}, {"character", 0}}}};
      Send(Message("textDocument/didChange",
                   {{"textDocument", {{"uri", uri}, {"version", 2 + c}}},
                    {"contentChanges", {{{"range", range}, {"text", "x"}}}}}));
    }
    Send(Message("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}}, id++));
    Send(Message("textDocument/hover",
                 {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0}, {"character", 0}}}},
                 id++));
  }
  Send(Message("shutdown", Json::object(), id++));
  Send(Message("exit", Json::object()));
  return std::fflush(stdout) == 0 ? 0 : 1;
}
