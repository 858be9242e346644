#!/usr/bin/env python3
"""Writes one framed language-server session over TEXT on standard output, for
tools/compare_outputs.sh: initialize, open the text, its outline, a hover on each of its
first 50 marker lines, the code actions of the whole text, shutdown and exit."""
import json
import sys

text = open(sys.argv[1], "rb").read().decode("latin-1")
uri = "file:///compare/" + sys.argv[1].rsplit("/", 1)[-1]
messages = [
    {"id": 1, "method": "initialize", "params": {"processId": None, "rootUri": None, "capabilities": {}}},
    {"method": "initialized", "params": {}},
    {"method": "textDocument/didOpen",
     "params": {"textDocument": {"uri": uri, "languageId": "orvcat", "version": 1, "text": text}}},
    {"id": 2, "method": "textDocument/documentSymbol", "params": {"textDocument": {"uri": uri}}},
]
lines = text.split("\n")
marked = [n for n, line in enumerate(lines) if line.startswith("|")][:50]
for i, n in enumerate(marked):
    messages.append({"id": 10 + i, "method": "textDocument/hover",
                     "params": {"textDocument": {"uri": uri}, "position": {"line": n, "character": 1}}})
messages.append({"id": 3, "method": "textDocument/codeAction",
                 "params": {"textDocument": {"uri": uri},
                            "range": {"start": {"line": 0, "character": 0},
                                      "end": {"line": len(lines), "character": 0}},
                            "context": {"diagnostics": []}}})
messages.append({"id": 4, "method": "shutdown"})
messages.append({"method": "exit"})
out = sys.stdout.buffer
for message in messages:
    message["jsonrpc"] = "2.0"
    body = json.dumps(message).encode()
    out.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
