// Runs of orvcat and orvcat-dump for the dump tests.
#pragma once

// Helpers of the orvcat-dump tests: catalogs made by the real orvcat, runs of orvcat-dump,
// and the records of both output forms in one comparable shape. Header-only, since the
// binaries' paths are compile definitions of each test executable.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_document.h"
#include "support/run_binary.h"

namespace orvcat::testing {

// Writes text to dir/name and builds its catalog with the real orvcat, headless, answering
// Y when a catalog of that name is there already. Returns the stored catalog bytes.
inline std::string BuildCatalog(const TempDir& dir, const std::string& name,
                                const std::string& text) {
  WriteFileBytes(dir.File(name), text);
  const std::string catalog = dir.File(name.substr(0, name.find('.')) + ".cat");
  const bool exists = ReadFileBytes(catalog) != "<absent>";
  const BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), name + (exists ? "\ry\r" : "\r"));
  EXPECT_EQ(run.status, 0) << "orvcat did not complete on " << name << ": " << run.out;
  return ReadFileBytes(catalog);
}

// Runs orvcat-dump in dir with args.
inline BinaryRun RunDump(const TempDir& dir, const std::vector<std::string>& args) {
  return RunBinary(ORVCAT_DUMP_BINARY, dir.path(), "", args);
}

// One record as both output forms show it: "LIST DEPTH KIND NAME OFFSET", the name in its
// raw bytes, the offset "-" for a record without one. LIST is menu, n, csa or t; DEPTH is 1
// for a menu group's T record and every record of the other lists, 2 for a group's M record.
using RecordLines = std::vector<std::string>;

inline std::string RecordLine(const std::string& list, int depth, char kind,
                              const std::string& name, const std::string& offset) {
  return list + " " + std::to_string(depth) + " " + kind + " " + name + " " + offset;
}

// Undoes the text form's escapes of a name; appends "<bad escape>" where one is wrong.
inline std::string UnescapeName(const std::string& shown) {
  std::string raw;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      raw.push_back(shown[i]);
      continue;
    }
    const char e = i + 1 < shown.size() ? shown[++i] : '?';
    if (e == '\\' || e == '"') {
      raw.push_back(e);
    } else if (e == 'n') {
      raw.push_back('\n');
    } else if (e == 'r') {
      raw.push_back('\r');
    } else if (e == 't') {
      raw.push_back('\t');
    } else if (e == 'x' && i + 2 < shown.size()) {
      raw.push_back(static_cast<char>(std::stoi(shown.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      raw += "<bad escape>";
    }
  }
  return raw;
}

// The records of the text form, read back from its lines.
inline RecordLines RecordsOfTextView(const std::string& out) {
  RecordLines records;
  std::string list;
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    if (line.rfind("Menu:", 0) == 0) list = "menu";
    if (line.rfind("N list:", 0) == 0) list = "n";
    if (line.rfind("C/S/A list:", 0) == 0) list = "csa";
    if (line.rfind("T list:", 0) == 0) list = "t";
    if (line.rfind("  ", 0) != 0) continue;
    const size_t indent = line.find_first_not_of(' ');
    const size_t open = line.find('"');
    size_t close = open + 1;
    while (close < line.size() && line[close] != '"') close += line[close] == '\\' ? 2 : 1;
    const size_t offset = line.find_first_not_of(' ', close + 1);
    const size_t offsetEnd = line.find(' ', offset);
    records.push_back(RecordLine(list, static_cast<int>(indent / 2), line[indent],
                                 UnescapeName(line.substr(open + 1, close - open - 1)),
                                 line.substr(offset, offsetEnd - offset)));
  }
  return records;
}

inline std::string JsonOffset(const nlohmann::json& record) {
  const nlohmann::json& offset = record.at("offset");
  return offset.is_null() ? "-" : std::to_string(offset.get<long>());
}

inline void AddJsonRecord(RecordLines& records, const std::string& list, int depth,
                          const nlohmann::json& r) {
  records.push_back(RecordLine(list, depth, JsonBytes(r.at("kind")).at(0), JsonBytes(r.at("name")),
                               JsonOffset(r)));
}

// The records of the JSON form; fails the test when it is not valid JSON.
inline RecordLines RecordsOfJsonView(const std::string& out) {
  nlohmann::json doc;
  std::string error;
  if (!ParseJson(out, doc, error)) {
    ADD_FAILURE() << "not valid JSON: " << error << "\n" << out;
    return {};
  }
  RecordLines records;
  for (const nlohmann::json& group : doc.at("menu")) {
    AddJsonRecord(records, "menu", 1, group);
    if (!group.contains("items")) continue;
    for (const nlohmann::json& item : group.at("items")) AddJsonRecord(records, "menu", 2, item);
  }
  for (const char* key : {"n_list", "csa_list", "t_list"}) {
    const std::string list = std::string(key).substr(0, std::string(key).find('_'));
    for (const nlohmann::json& r : doc.at(key)) AddJsonRecord(records, list, 1, r);
  }
  return records;
}

}  // namespace orvcat::testing
