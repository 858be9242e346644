// The format document is what readers of catalogs are written from, so its constants must be
// the ones the writer uses, and the stored bytes it shows must be the ones the program writes.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog_reader.h"
#include "catalog/scrambler_constants.h"
#include "support/run_binary.h"
#include "support/worked_example.h"

namespace orvcat {
namespace {

std::ifstream OpenDocument() {
  return std::ifstream(std::string(ORVCAT_SOURCE_DIR) + "/docs/catalog-format.md");
}

struct DocConstants {
  std::map<std::string, std::string> scalars;
  std::vector<std::string> tableEntries;
  int blocks = 0;
};

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

DocConstants ParseConstantsBlocks(std::istream& doc) {
  DocConstants found;
  std::string line;
  bool inBlock = false;
  bool inTable = false;
  while (std::getline(doc, line)) {
    const std::string trimmed = Trim(line);
    if (!inBlock) {
      if (trimmed == "```constants") {
        inBlock = true;
        ++found.blocks;
      }
      continue;
    }
    if (trimmed == "```") {
      inBlock = false;
      inTable = false;
      continue;
    }
    const size_t equals = trimmed.find('=');
    std::string values = trimmed;
    if (equals != std::string::npos) {
      const std::string name = Trim(trimmed.substr(0, equals));
      values = trimmed.substr(equals + 1);
      inTable = name == "SubstitutionTable";
      if (!inTable) {
        EXPECT_EQ(found.scalars.count(name), 0u) << name << " given twice";
        found.scalars[name] = Trim(values);
        continue;
      }
    }
    EXPECT_TRUE(inTable) << "stray line in the constants block: " << line;
    std::istringstream entries(values);
    for (std::string entry; entries >> entry;) found.tableEntries.push_back(entry);
  }
  EXPECT_FALSE(inBlock) << "the constants block is not closed";
  return found;
}

TEST(FormatDocument, ConstantsBlockMatchesTheCode) {
  std::ifstream doc = OpenDocument();
  ASSERT_TRUE(doc.is_open());
  const DocConstants found = ParseConstantsBlocks(doc);
  ASSERT_EQ(found.blocks, 1);

  const std::map<std::string, std::string> expected = {
      {"seed0", std::to_string(seed0)},
      {"seed1", std::to_string(seed1)},
      {"seed2", std::to_string(seed2)},
      {"seed3", std::to_string(seed3)},
      {"ADD_COUNTER_LIMIT", std::to_string(ADD_COUNTER_LIMIT)},
      {"HIGH_COUNTER_LIMIT", std::to_string(HIGH_COUNTER_LIMIT)},
      {"LOW_COUNTER_LIMIT", std::to_string(LOW_COUNTER_LIMIT)},
      {"KEY_CAP", std::to_string(KEY_CAP)},
      {"KEY_FLOOR", std::to_string(KEY_FLOOR)},
      {"KEY_RESET_ADDEND", std::to_string(KEY_RESET_ADDEND)},
  };
  EXPECT_EQ(found.scalars, expected);

  ASSERT_EQ(found.tableEntries.size(), 256u);
  for (size_t i = 0; i < 256; ++i) {
    const std::string& entry = found.tableEntries[i];
    ASSERT_EQ(entry.size(), 2u) << "entry " << i << ": " << entry;
    ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(entry[0])) &&
                std::isxdigit(static_cast<unsigned char>(entry[1])))
        << "entry " << i << ": " << entry;
    EXPECT_EQ(std::stoi(entry, nullptr, 16), SubstitutionTable[i]) << "entry " << i;
  }
}

// A reader's lists are sized from the document's table of record counts, so it must give the
// counts the reader refuses beyond.
TEST(FormatDocument, RecordCountsAreTheReadersLimits) {
  std::ifstream doc = OpenDocument();
  ASSERT_TRUE(doc.is_open());
  std::map<std::string, std::string> rows;  // section tag -> the counts column
  for (std::string line; std::getline(doc, line);) {
    for (const char* tag : {"#MK", "#JJ", "#CZ", "#AA"}) {
      const std::string start = std::string("| `") + tag + "\\|` | ";
      if (line.rfind(start, 0) != 0) continue;
      EXPECT_EQ(rows.count(tag), 0u) << tag << " has two rows";
      rows[tag] = Trim(line.substr(start.size(), line.find('|', start.size()) - start.size()));
    }
  }
  const std::map<std::string, std::string> expected = {
      {"#MK", "1 to " + std::to_string(kMenuSectionMax)},
      {"#JJ", "0 to " + std::to_string(kNSectionMax)},
      {"#CZ", "0 to " + std::to_string(kCsaSectionMax)},
      {"#AA", "0 to " + std::to_string(kTSectionMax)},
  };
  EXPECT_EQ(rows, expected);
}

// The bytes of each "```stored NAME" block of the document, by NAME, from hexadecimal pairs.
std::map<std::string, std::string> ParseStoredBlocks(std::istream& doc) {
  std::map<std::string, std::string> blocks;
  std::string line;
  std::string* block = nullptr;
  while (std::getline(doc, line)) {
    const std::string trimmed = Trim(line);
    if (block == nullptr) {
      if (trimmed.rfind("```stored ", 0) == 0) block = &blocks[Trim(trimmed.substr(10))];
      continue;
    }
    if (trimmed == "```") {
      block = nullptr;
      continue;
    }
    std::istringstream pairs(trimmed);
    for (std::string pair; pairs >> pair;) {
      EXPECT_EQ(pair.size(), 2u) << pair;
      block->push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    }
  }
  EXPECT_EQ(block, nullptr) << "a stored block is not closed";
  return blocks;
}

std::string Hex(const std::string& bytes) {
  std::string hex;
  char pair[4];
  for (const char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(c));
    hex += pair;
  }
  return hex;
}

// Golden bytes: the files the program writes, byte for byte as the document shows them. Every
// other catalog test undoes the transform with the program's own code, so only this one sees
// a transform that no reader written from the document could undo.
TEST(FormatDocument, StoredExamplesAreTheFilesTheProgramWrites) {
  std::ifstream doc = OpenDocument();
  ASSERT_TRUE(doc.is_open());
  const std::map<std::string, std::string> stored = ParseStoredBlocks(doc);
  const struct {
    const char* block;
    const std::string& text;
    size_t size;
  } examples[] = {{"empty-text", "", 25}, {"worked-example", testing::kWorkedExampleText, 182}};
  for (const auto& example : examples) {
    SCOPED_TRACE(example.block);
    ASSERT_EQ(stored.count(example.block), 1u);
    const std::string& golden = stored.at(example.block);
    EXPECT_EQ(golden.size(), example.size);
    testing::TempDir dir;
    testing::WriteFileBytes(dir.File("T.TXT"), example.text);
    const testing::BinaryRun run = testing::RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Hex(testing::ReadFileBytes(dir.File("T.cat"))), Hex(golden));
  }
}

}  // namespace
}  // namespace orvcat
